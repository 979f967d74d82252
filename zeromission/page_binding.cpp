/*
 * Merges one page's bindings into a running list, scanning it from the start for the same widget
 * pointer before each append.
 */
#include "zeromission/page_binding.h"

void merge_binding(PageBinding &merged, const PageBinding &page) {
    for (const auto &entry : page) {
        auto it = std::find_if(merged.begin(), merged.end(),
                               [&](const auto &existing) { return existing.first == entry.first; });
        if (it != merged.end())
            it->second = entry.second;
        else
            merged.append(entry);
    }
}
