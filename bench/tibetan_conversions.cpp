// Converts Wylie lines from standard input both ways and prints one line for each:
// the Wylie, a TAB, its Tibetan (or "ERROR: message"), a TAB, towylie of that Tibetan.
// bench/tibetan_agreement.sh compares the Tibetan column with an independent reference.
#include <iostream>
#include <string>

#include "engine/tibetan/tibetan_script.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        tibetan::ScriptConversion tibetan = tibetan::wylieToTibetan(line);
        std::cout << line << '\t';
        if (!tibetan.ok) {
            std::cout << "ERROR: " << tibetan.message << "\t\n";
            continue;
        }
        tibetan::ScriptConversion back = tibetan::tibetanToWylie(tibetan.text);
        std::cout << tibetan.text << '\t' << (back.ok ? back.text : "ERROR: " + back.message)
                  << '\n';
    }
    return 0;
}
