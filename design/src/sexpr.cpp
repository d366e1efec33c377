// The S-expression reader: one pass over the text, skipped lists only counted.
#include "sexpr.h"

namespace ivora::design {

namespace {

// Deeper nesting than any board has; a hostile file cannot exhaust the stack.
constexpr int max_depth = 100;

class Reader {
public:
    Reader(std::string_view text, const KeepList& keep) : _text(text), _keep(keep) {}

    SNode root() {
        _skip_space();
        if (_at >= _text.size() || _text[_at] != '(') _fail("the file does not start with '('");
        SNode node = _list(0, true);
        _skip_space();
        if (_at < _text.size()) _fail("text after the closing ')' of the file");
        return node;
    }

private:
    [[noreturn]] void _fail(const std::string& what) const {
        throw ValueError("line " + std::to_string(_line) + ": " + what);
    }

    void _skip_space() {
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (c == '\n') ++_line;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++_at;
        }
    }

    // The text of an atom at `_at`, quoted or bare.
    std::string _atom() {
        std::string value;
        if (_text[_at] == '"') {
            ++_at;
            while (true) {
                if (_at >= _text.size()) _fail("a string is not closed");
                const char c = _text[_at++];
                if (c == '"') return value;
                if (c == '\n') ++_line;
                if (c == '\\' && _at < _text.size()) {
                    const char escaped = _text[_at++];
                    value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                } else {
                    value += c;
                }
            }
        }
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')' || c == '"') break;
            value += c;
            ++_at;
        }
        return value;
    }

    // A list from its '(' on; `keep` false reads it without keeping anything.
    SNode _list(int depth, bool keep) {
        if (depth > max_depth) _fail("lists nested too deep");
        SNode node;
        node.is_list = true;
        node.line = _line;
        ++_at;  // '('
        _skip_space();
        bool head = true;
        while (true) {
            if (_at >= _text.size()) _fail("a list opened on line " + std::to_string(node.line) + " is not closed");
            const char c = _text[_at];
            if (c == ')') {
                ++_at;
                return node;
            }
            if (c == '(') {
                if (head && keep) _fail("a list without a name");
                // A list's name decides whether its contents are wanted.
                const std::size_t start = _at + 1;
                std::size_t end = start;
                while (end < _text.size() && _text[end] != ' ' && _text[end] != '\n' && _text[end] != ')' &&
                       _text[end] != '(' && _text[end] != '\t' && _text[end] != '\r')
                    ++end;
                const bool wanted = keep && _keep(_text.substr(start, end - start), depth + 1);
                SNode child = _list(depth + 1, wanted);
                if (wanted) node.children.push_back(std::move(child));
            } else {
                SNode atom;
                atom.line = _line;
                atom.atom = _atom();
                if (head)
                    node.atom = std::move(atom.atom);
                else if (keep)
                    node.children.push_back(std::move(atom));
            }
            head = false;
            _skip_space();
        }
    }

    std::string_view _text;
    const KeepList& _keep;
    std::size_t _at = 0;
    std::size_t _line = 1;
};

}  // namespace

const SNode* SNode::find(std::string_view head) const {
    for (const SNode& child : children)
        if (child.is_list && child.atom == head) return &child;
    return nullptr;
}

std::vector<const SNode*> SNode::all(std::string_view head) const {
    std::vector<const SNode*> found;
    for (const SNode& child : children)
        if (child.is_list && child.atom == head) found.push_back(&child);
    return found;
}

SNode parse_sexpr(std::string_view text, const KeepList& keep) {
    return Reader(text, keep).root();
}

}  // namespace ivora::design
