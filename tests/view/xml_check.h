// A small, strict XML reader for the tests: it checks that a document is
// well-formed (one root element, balanced and properly nested tags, quoted
// attributes without duplicates, only known entities, no stray '<' or '&')
// and returns its element tree.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attrs;  // values with entities resolved
    std::vector<std::unique_ptr<XmlElement>> children;
    std::string text;  // character data directly inside, entities resolved

    const XmlElement* child(const std::string& name, std::size_t index = 0) const;
    std::vector<const XmlElement*> all(const std::string& name) const;  // direct children
    const XmlElement* findById(const std::string& id) const;            // anywhere below
    std::string attr(const std::string& key) const;                     // "" if absent
};

// Parses `doc`. On failure returns nullptr and describes the first fault,
// with its byte offset, in `error`.
std::unique_ptr<XmlElement> parseXml(const std::string& doc, std::string& error);

}  // namespace viewtest
