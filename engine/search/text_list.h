// TextNode and TextList: the singly linked lists of owned byte strings that hold the
// refine filters and the recorded hits of the search context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/text_encoding.h"

// One list element. `text` is an owned heap string of `length` bytes followed by a NUL;
// the length is kept so that a dictionary line holding a NUL byte is never cut short.
// `encoding` is how the text is read: for a hit, that of the dictionary it was copied
// from; filters hold the text as typed (UTF-8). `source` is, for a hit, the position in
// the dictionary list of the dictionary it was copied from (0 for filters).
struct TextNode {
    char *text;
    size_t length;
    TextNode *next;
    TextEncoding encoding;
    uint32_t source;
};

// Owns its nodes and their strings. Invariant: `first` is null exactly when the list is
// empty; the last node's `next` is null.
class TextList {
public:
    TextList() = default;
    ~TextList() { freeTextList(); }
    TextList(const TextList &) = delete;
    TextList &operator=(const TextList &) = delete;

    TextNode *first() const { return head_; }
    bool empty() const { return head_ == nullptr; }

    // Takes ownership of `text` (allocated with new[], `length` bytes plus a NUL) and
    // pushes a node holding it at the front. Returns the new node.
    TextNode *pushFront(char *text, size_t length);

    // Takes ownership of `text` and appends a node after `after`, or makes it the first
    // node when `after` is null (the list must then be empty). Returns the new node, which
    // the caller keeps as its append cursor.
    TextNode *appendAfter(TextNode *after, char *text, size_t length,
                          TextEncoding encoding = TextEncoding::kUtf8, uint32_t source = 0);

    // Frees every node and its string, first to last, and leaves the list empty.
    void freeTextList();

private:
    TextNode *head_ = nullptr;
};
