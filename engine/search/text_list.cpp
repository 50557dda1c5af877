// TextList: owned singly linked lists of byte strings.
#include "engine/search/text_list.h"

TextNode *TextList::pushFront(char *text, size_t length) {
    TextNode *node = new TextNode{text, length, head_, TextEncoding::kUtf8, 0};
    head_ = node;
    return node;
}

TextNode *TextList::appendAfter(TextNode *after, char *text, size_t length, TextEncoding encoding,
                                uint32_t source) {
    TextNode *node = new TextNode{text, length, nullptr, encoding, source};
    if (after == nullptr) {
        // Only an empty list has no append cursor; anything else would drop nodes.
        node->next = head_;
        head_ = node;
    } else {
        node->next = after->next;
        after->next = node;
    }
    return node;
}

void TextList::freeTextList() {
    TextNode *node = head_;
    while (node != nullptr) {
        TextNode *next = node->next;
        delete[] node->text;
        delete node;
        node = next;
    }
    head_ = nullptr;
}
