// SearchArea: where in a dictionary line a key must occur. The scripts pass it as one of
// the letters A, S, E, D; the engine stores it as a small number.
#pragma once

enum SearchArea : int {
    kAreaAnywhere = 0,    // A
    kAreaStart = 1,       // S: at the very start of the line
    kAreaHeader = 2,      // E: in the entry header (before the first '-')
    kAreaDefinition = 3,  // D: in the definition (after the first '-')
};

// The letter of area n (0..3): A, S, E, D. Any other number gives 'A'.
inline char areaLetter(int area) {
    static const char kLetters[] = "ASED";
    return (area >= 0 && area <= 3) ? kLetters[area] : 'A';
}

// Area n (0..3); any other number gives kAreaAnywhere, as its letter does.
inline SearchArea searchAreaOf(int area) {
    return (area >= 0 && area <= 3) ? static_cast<SearchArea>(area) : kAreaAnywhere;
}

// Looks at the first character only: 'D' gives 3, 'E' 2, 'S' 1, anything else
// (A, lower case, the empty string) 0.
inline int areaFromLetter(const char *text) {
    switch (text ? text[0] : '\0') {
    case 'D': return kAreaDefinition;
    case 'E': return kAreaHeader;
    case 'S': return kAreaStart;
    default: return kAreaAnywhere;
    }
}
