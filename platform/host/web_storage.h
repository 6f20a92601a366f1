// The page's localStorage: text items by name that outlive a reload. Only
// browser builds have it; the preference store keeps its JSON text here there.
#pragma once

#include <string>

namespace eng {

class WebStorage {
 public:
  // False when there is no such item or the browser refuses storage (private
  // modes, storage switched off).
  static bool Get(const std::string& key, std::string& text);
  // False when the browser refuses (storage full or switched off).
  static bool Set(const std::string& key, const std::string& text);
  static void Remove(const std::string& key);
  static bool Has(const std::string& key);
  // Stores a copy of item `from` as `to`, checked by reading it back; false
  // (and no `to`) when there is no such item or no room for the copy.
  static bool Copy(const std::string& from, const std::string& to);
};

}  // namespace eng
