// HitList: the owned records of the recorded hits.
#include "engine/search/hit_list.h"

void HitList::clear() {
    for (Hit &hit : hits_) {
        delete[] hit.header;
        delete[] hit.definition;
    }
    // Given back, not kept: a search of 250 000 hits must not hold its room for the next.
    std::vector<Hit>().swap(hits_);
}
