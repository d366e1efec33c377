// The verdict of a tested pin: what its score against the reference says.
// The rule that turns a score and thresholds into a verdict lives beside the
// test run; this header only names the verdicts and their stored keys, so
// that every layer that keeps or shows results spells them the same way.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace ivora {

enum class Verdict { untested, pass, suspect, fail };

// "untested", "pass", "suspect", "fail": the keys used in files, reports,
// exports and the history database.
std::string verdict_key(Verdict verdict);
// The verdict of a key, or nothing for an unknown key.
std::optional<Verdict> verdict_from_key(const std::string& key);
// The verdict in the operator's language, as reports and tables show it.
QString verdict_text(Verdict verdict);

}  // namespace ivora
