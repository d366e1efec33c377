// Reading a UFIV board document pin by pin. Each pin is checked against the
// pin part of the schema and made a Pin as soon as its text has been read;
// only the text outside the pins (small beside them) is kept, so a load
// takes little more memory than the board itself.
//
// This is the fast path of loading, not the authority on errors: anything
// unusual (text that is not plain JSON, bare NaN tokens, an invalid pin, a
// document that is not UFIV, a key given twice where pins are collected)
// gives nothing, and the caller then reads the document whole, which names
// the fault exactly.
#pragma once

#include "model/board.h"

#include <QIODevice>

#include <cstdint>
#include <optional>

namespace ivora {

// The board of the UFIV document read from `input`, or nothing when the
// whole-document reader must decide. With `validate_input`, the pins are
// checked against the schema's pin definition and the rest of the document
// (its pin arrays left empty) against the whole schema. A text longer than
// `size_limit` bytes gives nothing as soon as the limit is passed.
std::optional<Board> read_board_pin_by_pin(QIODevice& input, bool validate_input, std::uint64_t size_limit);

}  // namespace ivora
