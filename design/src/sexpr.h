// A reader of the S-expression text KiCad writes its boards in. Lists the
// caller has no use for are checked for balance and skipped without being
// kept, so a large board's tracks and zones cost no memory.
#pragma once

#include "core/errors.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ivora::design {

struct SNode {
    bool is_list = false;
    std::string atom;             // an atom's text (quotes removed), or a list's head
    std::vector<SNode> children;  // a list's items after its head
    std::size_t line = 0;

    // The first child list headed `head`, or nullptr.
    const SNode* find(std::string_view head) const;
    // Every child list headed `head`, in order.
    std::vector<const SNode*> all(std::string_view head) const;
};

// Whether a list headed `head` at `depth` (the root list is depth 0) is kept.
using KeepList = std::function<bool(std::string_view head, int depth)>;

// Reads one list from `text`; ValueError naming the line for unbalanced
// lists, unterminated strings, too deep nesting or text after the list.
SNode parse_sexpr(std::string_view text, const KeepList& keep);

}  // namespace ivora::design
