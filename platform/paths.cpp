// Paths as plain strings (see paths.h).

#include "platform/paths.h"

#include <vector>

#include "platform/file_system.h"

namespace platform {
namespace {

// On Windows both the backslash and the slash count as separators; on POSIX only the slash does.
bool IsSeparator(char c) { return PathSeparators().find(c) != std::string_view::npos; }

size_t LastSeparator(std::string_view path) {
  return path.find_last_of(PathSeparators());
}

// The length of the root at the start of `path`: a drive ("C:"), then the separators
// after it.
size_t RootLength(std::string_view path) {
  size_t length = 0;
  // A drive letter counts only where the backslash is a separator, so on POSIX "C:" is an ordinary
  // name; "C:x" still gives 2, making a drive-relative path rooted.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      PathSeparators().find('\\') != std::string_view::npos) {
    length = 2;
  }
  while (length < path.size() && IsSeparator(path[length])) ++length;
  return length;
}

// Only ASCII letters change, so the bytes of UTF-8 characters compare as they are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string LowerCaseName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder yields the name alone, and no second separator is added after one already
  // there.
  if (!path.empty() && !IsSeparator(path.back())) path += PathSeparators().front();
  path += name;
  return path;
}

bool IsRootedPath(std::string_view path) { return RootLength(path) > 0; }

std::string FolderOfPath(std::string_view path) {
  const size_t separator = LastSeparator(path);
  if (separator == std::string_view::npos) return ".";
  // A path whose only separator leads, such as "/a", gives the root "/" rather than an empty
  // string.
  if (separator == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, separator));
}

std::string NameOfPath(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string StemOfPath(std::string_view path) {
  std::string name = NameOfPath(path);
  const size_t dot = name.rfind('.');
  // A leading dot is part of the name: ".profile" keeps its whole name, while "a.tar.gz" becomes
  // "a.tar".
  if (dot != std::string::npos && dot != 0 && name != "..") name.erase(dot);
  return name;
}

std::string NormalPath(std::string_view path) {
  const size_t root_length = RootLength(path);
  std::string root(path.substr(0, root_length));
  // The root's separators become the system's one.
  const bool rooted = !root.empty() && IsSeparator(root.back());
  while (!root.empty() && IsSeparator(root.back())) root.pop_back();
  if (rooted) root += PathSeparators().front();

  std::vector<std::string_view> names;
  std::string_view rest = path.substr(root_length);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (name.empty() || name == ".") continue;
    // A ".." cancels the name before it; with nothing left to cancel it is kept in a relative path
    // ("a/../../b" gives "../b") and dropped at a root ("/../a" gives "/a").
    if (name == "..") {
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
        continue;
      }
      if (rooted) continue;
    }
    names.push_back(name);
  }
  std::string normal = root;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += PathSeparators().front();
    normal += names[i];
  }
  // A path that cancels out entirely, such as "a/..", comes back as ".".
  return normal.empty() ? "." : normal;
}

}  // namespace platform
