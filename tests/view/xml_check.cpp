/*
 * Parses a small subset of XML into a tree of elements and lets tests look things up in it.
 * parseXml hands the text to a Reader, a recursive descent parser whose methods share one
 * position, pos_, and move it forward as they accept input. The first fault stops everything: it
 * is recorded with its byte position, and each caller passes the null or false result up.
 * Well-formedness is checked strictly, including matching tags, quoted and unique attributes and a
 * single root, so a tree comes back only for text that passes. Comments and processing
 * instructions leave no trace in the tree.
 */
#include "xml_check.h"

#include <cctype>
#include <cstdlib>

namespace viewtest {

// Counts only direct children with the name n, from 0. Among children a, b, a, child("a", 1) gives
// the third one. The result is null when there are too few, and otherwise still belongs to the
// tree.
const XmlElement* XmlElement::child(const std::string& n, std::size_t index) const {
    for (const auto& c : children) {
        if (c->name == n) {
            if (index == 0) return c.get();
            --index;
        }
    }
    return nullptr;
}

// Direct children only, in document order. The pointers are borrowed and must not be used after
// the tree is gone.
std::vector<const XmlElement*> XmlElement::all(const std::string& n) const {
    std::vector<const XmlElement*> out;
    for (const auto& c : children) {
        if (c->name == n) out.push_back(c.get());
    }
    return out;
}

// Searches depth first, testing an element before its children, so the earliest match in document
// order wins if an id occurs twice.
const XmlElement* XmlElement::findById(const std::string& id) const {
    if (attr("id") == id) return this;
    for (const auto& c : children) {
        if (const XmlElement* e = c->findById(id)) return e;
    }
    return nullptr;
}

// A missing attribute and one with an empty value both give an empty string. Look in attrs to tell
// them apart.
std::string XmlElement::attr(const std::string& key) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? std::string() : it->second;
}

namespace {

// Holds a reference to the text, not a copy, so the string must outlive the Reader. One object
// serves one parse, since pos_ and fault_ are not reset.
class Reader {
  public:
    explicit Reader(const std::string& d) : doc_(d) {}

    // Accepts an optional declaration at byte 0, then exactly one root with only white space,
    // comments and processing instructions around it. A second root or stray text after the first
    // leaves pos_ short of the end and is refused.
    std::unique_ptr<XmlElement> document(std::string& error) {
        if (startsWith("<?xml")) {
            const std::size_t end = doc_.find("?>", pos_);
            if (end == std::string::npos) return fail(error, "unterminated XML declaration");
            pos_ = end + 2;
        }
        if (!misc(error)) return nullptr;
        if (pos_ >= doc_.size() || doc_[pos_] != '<') return fail(error, "no root element");
        auto root = element(error);
        if (!root) return nullptr;
        if (!misc(error)) return nullptr;
        if (pos_ != doc_.size()) return fail(error, "content after the root element");
        return root;
    }

  private:
    const std::string& doc_;
    std::size_t pos_ = 0;
    std::string fault_;

    // Keeps the first fault, whose position is nearest the cause. It returns null so that callers
    // can report and leave in one statement.
    std::unique_ptr<XmlElement> fail(std::string& error, const std::string& what) {
        if (fault_.empty()) fault_ = what + " at byte " + std::to_string(pos_);
        error = fault_;
        return nullptr;
    }
    bool failB(std::string& error, const std::string& what) {
        fail(error, what);
        return false;
    }

    // compare shortens its range at the end of the text, so a prefix that runs past the end simply
    // does not match. It needs pos_ to be no greater than the size.
    bool startsWith(const char* s) const {
        return doc_.compare(pos_, std::char_traits<char>::length(s), s) == 0;
    }

    void skipSpace() {
        while (pos_ < doc_.size() && (doc_[pos_] == ' ' || doc_[pos_] == '\t' ||
                                      doc_[pos_] == '\n' || doc_[pos_] == '\r'))
            ++pos_;
    }

    // White space, comments and processing instructions between elements.
    bool misc(std::string& error) {
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                // The search starts after the four opening characters, so the dashes of "<!--"
                // cannot also serve as the end of the comment.
                const std::size_t end = doc_.find("-->", pos_ + 4);
                if (end == std::string::npos) return failB(error, "unterminated comment");
                pos_ = end + 3;
            } else if (startsWith("<?")) {
                const std::size_t end = doc_.find("?>", pos_ + 2);
                if (end == std::string::npos)
                    return failB(error, "unterminated processing instruction");
                pos_ = end + 2;
            } else {
                return true;
            }
        }
    }

    static bool nameStart(char c) {
        // The cast is needed because passing a negative char to isalpha is undefined.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':';
    }
    static bool nameChar(char c) {
        return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    }

    bool name(std::string& out, std::string& error) {
        if (pos_ >= doc_.size() || !nameStart(doc_[pos_])) return failB(error, "bad name");
        const std::size_t b = pos_;
        while (pos_ < doc_.size() && nameChar(doc_[pos_])) ++pos_;
        out = doc_.substr(b, pos_ - b);
        return true;
    }

    // Resolves the entity at pos_ ('&' ... ';') and appends it to out.
    bool entity(std::string& out, std::string& error) {
        const std::size_t semi = doc_.find(';', pos_);
        // At most nine characters may stand between '&' and ';'. This stops a bare '&' from
        // pairing with a distant semicolon and keeps character numbers small enough for a long.
        if (semi == std::string::npos || semi - pos_ > 10) return failB(error, "bad entity");
        const std::string e = doc_.substr(pos_ + 1, semi - pos_ - 1);
        if (e == "amp")
            out += '&';
        else if (e == "lt")
            out += '<';
        else if (e == "gt")
            out += '>';
        else if (e == "quot")
            out += '"';
        else if (e == "apos")
            out += '\'';
        else if (e.size() > 1 && e[0] == '#') {
            const bool hex = e[1] == 'x';
            const std::string digits = e.substr(hex ? 2 : 1);
            if (digits.empty()) return failB(error, "bad character reference");
            // Each digit is checked first because strtol would accept a sign or leading space and
            // stop quietly at a bad character. "&#65;" and "&#x41;" both pass and give 'A'.
            for (char c : digits) {
                if (hex ? !std::isxdigit(static_cast<unsigned char>(c))
                        : !std::isdigit(static_cast<unsigned char>(c)))
                    return failB(error, "bad character reference");
            }
            const long v = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
            if (v <= 0 || v > 0x7f)
                out += '?';  // enough for these tests
            else
                out += static_cast<char>(v);
        } else {
            return failB(error, "unknown entity &" + e + ";");
        }
        // Moved only on success, so a fault above is reported at the '&'.
        pos_ = semi + 1;
        return true;
    }

    // Expects pos_ on the '<' of a start tag and leaves it just past the element. Nested elements
    // are read by recursion, one call per level.
    std::unique_ptr<XmlElement> element(std::string& error) {
        ++pos_;  // '<'
        auto el = std::make_unique<XmlElement>();
        if (!name(el->name, error)) return nullptr;
        for (;;) {
            const std::size_t before = pos_;
            skipSpace();
            if (pos_ >= doc_.size()) return fail(error, "unterminated start tag");
            if (startsWith("/>")) {
                pos_ += 2;
                return el;
            }
            if (doc_[pos_] == '>') {
                ++pos_;
                break;
            }
            // Nothing was skipped and the tag has not ended, so two items touch, as in a="1"b="2".
            // The end of the tag is tested earlier because it needs no space before it.
            if (pos_ == before) return fail(error, "attributes need white space between them");
            std::string key;
            if (!name(key, error)) return nullptr;
            skipSpace();
            if (pos_ >= doc_.size() || doc_[pos_] != '=')
                return fail(error, "attribute without '='");
            ++pos_;
            skipSpace();
            if (pos_ >= doc_.size() || (doc_[pos_] != '"' && doc_[pos_] != '\''))
                return fail(error, "unquoted attribute");
            const char q = doc_[pos_++];
            std::string value;
            // Only the quote that opened the value closes it, so the other kind may appear inside.
            // A '<' has to be written as an entity.
            while (pos_ < doc_.size() && doc_[pos_] != q) {
                if (doc_[pos_] == '<') return fail(error, "'<' in an attribute value");
                if (doc_[pos_] == '&') {
                    if (!entity(value, error)) return nullptr;
                } else {
                    value += doc_[pos_++];
                }
            }
            if (pos_ >= doc_.size()) return fail(error, "unterminated attribute value");
            ++pos_;
            if (!el->attrs.emplace(key, value).second)
                return fail(error, "duplicate attribute " + key);
        }
        // Content up to the matching end tag.
        for (;;) {
            if (pos_ >= doc_.size()) return fail(error, "missing end tag </" + el->name + ">");
            // The order of these tests matters: end tags and comments also begin with '<' and
            // would otherwise be taken for child elements.
            if (startsWith("</")) {
                pos_ += 2;
                std::string closing;
                if (!name(closing, error)) return nullptr;
                skipSpace();
                if (pos_ >= doc_.size() || doc_[pos_] != '>') return fail(error, "bad end tag");
                ++pos_;
                if (closing != el->name)
                    return fail(error, "</" + closing + "> closes <" + el->name + ">");
                return el;
            }
            if (startsWith("<!--")) {
                const std::size_t end = doc_.find("-->", pos_ + 4);
                if (end == std::string::npos) return fail(error, "unterminated comment");
                pos_ = end + 3;
            } else if (doc_[pos_] == '<') {
                auto c = element(error);
                if (!c) return nullptr;
                el->children.push_back(std::move(c));
            } else if (doc_[pos_] == '&') {
                if (!entity(el->text, error)) return nullptr;
            } else {
                // Text keeps its white space and is joined across children: "a<b/>c" gives the
                // outer element "ac".
                el->text += doc_[pos_++];
            }
        }
    }
};

}  // namespace

// Returns the root, owned by the caller, or null with error set. On success error is left
// untouched, so test the pointer and not the string.
std::unique_ptr<XmlElement> parseXml(const std::string& doc, std::string& error) {
    Reader r(doc);
    return r.document(error);
}

}  // namespace viewtest
