#include "model/verdict.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace ivora {

namespace {

constexpr std::array<std::pair<Verdict, const char*>, 4> verdict_keys{{
    {Verdict::untested, "untested"},
    {Verdict::pass, "pass"},
    {Verdict::suspect, "suspect"},
    {Verdict::fail, "fail"},
}};

}  // namespace

std::string verdict_key(Verdict verdict) {
    for (const auto& [value, key] : verdict_keys) {
        if (value == verdict) {
            return key;
        }
    }
    return "untested";
}

std::optional<Verdict> verdict_from_key(const std::string& key) {
    for (const auto& [value, name] : verdict_keys) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

QString verdict_text(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass:
            return QCoreApplication::translate("report", "годен");
        case Verdict::suspect:
            return QCoreApplication::translate("report", "подозрителен");
        case Verdict::fail:
            return QCoreApplication::translate("report", "неисправен");
        case Verdict::untested:
            break;
    }
    return QCoreApplication::translate("report", "не проверен");
}

}  // namespace ivora
