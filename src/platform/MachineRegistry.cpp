/*
 * Answers registry-style queries from an IniFile. The constructor normalises every section name
 * into a path and keeps it beside the section name as written. Queries normalise their argument
 * the same way and compare with ASCII case folding. keyExists and subKeyNames scan all keys
 * linearly, and readString reads from the section of the first key whose path matches.
 */
#include "platform/MachineRegistry.h"

#include <algorithm>

#include "platform/Environment.h"

namespace rendo::platform {
namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

std::string_view withoutLeadingDelimiters(std::string_view path)
{
    while (!path.empty() && (path.front() == '\\' || path.front() == ' ')) {
        path.remove_prefix(1);
    }
    return path;
}

std::string normalisedPath(std::string_view path)
{
    path = withoutLeadingDelimiters(path);
    if (sameName(path.substr(0, kRoot.size()), kRoot) &&
        (path.size() == kRoot.size() || path[kRoot.size()] == '\\')) {
        path = withoutLeadingDelimiters(path.substr(kRoot.size()));
    }
    while (!path.empty() && (path.back() == '\\' || path.back() == ' ')) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

// The part of path below parent ("" when path is not below it).
std::string_view below(std::string_view path, std::string_view parent)
{
    // An empty parent is the root, so every path lies below it.
    if (parent.empty()) {
        return path;
    }
    // At least one character must follow the delimiter, so below("A\B\C", "a") gives "B\C", while
    // below("AB", "A") and below("A\", "A") give "".
    if (path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
        sameName(path.substr(0, parent.size()), parent)) {
        return path.substr(parent.size() + 1);
    }
    return {};
}

}  // namespace

MachineRegistry::MachineRegistry() : MachineRegistry(defaultFileName()) {}

MachineRegistry::MachineRegistry(const std::string& fileName) : m_file(fileName)
{
    for (std::string& section : m_file.sections()) {
        std::string path = normalisedPath(section);
        // A section naming the root or nothing at all adds no key.
        if (!path.empty()) {
            m_keys.push_back({std::move(path), std::move(section)});
        }
    }
}

std::string MachineRegistry::defaultFileName()
{
    return environmentValue("RENDO_REGISTRY_FILE").value_or("/etc/rendo/registry.ini");
}

bool MachineRegistry::keyExists(std::string_view path) const
{
    const std::string wanted = normalisedPath(path);
    return std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& key) {
        // A key also exists through a section below it, so "SOFTWARE" exists when the file has
        // only "SOFTWARE\X". Asking for the root answers true as soon as any key exists.
        return sameName(key.path, wanted) || !below(key.path, wanted).empty();
    });
}

std::vector<std::string> MachineRegistry::subKeyNames(std::string_view path) const
{
    const std::string parent = normalisedPath(path);
    std::vector<std::string> names;
    for (const Key& key : m_keys) {
        std::string_view rest = below(key.path, parent);
        // The first component after the parent is the child. With parent "SOFTWARE", the keys
        // "SOFTWARE\A\B" and "software\a" give the single name "A", in the spelling of the first
        // key met.
        std::string_view child = rest.substr(0, rest.find('\\'));
        if (!child.empty() &&
            std::none_of(names.begin(), names.end(),
                         [&](const std::string& name) { return sameName(name, child); })) {
            names.emplace_back(child);
        }
    }
    return names;
}

std::optional<std::string> MachineRegistry::readString(std::string_view path,
                                                       std::string_view valueName) const
{
    const std::string wanted = normalisedPath(path);
    for (const Key& key : m_keys) {
        // The first section whose path matches decides, even when a later section spelled in
        // another case holds the value.
        if (sameName(key.path, wanted)) {
            // The value's presence is tested first, so a missing value gives nullopt rather than
            // whatever readString answers for it.
            if (!m_file.keyExists(key.section, valueName)) {
                return std::nullopt;
            }
            return m_file.readString(key.section, valueName);
        }
    }
    return std::nullopt;
}

}  // namespace rendo::platform
