/*
 * Looks up English texts by context and German source text in a hash table. The table is built
 * once, on first use, from the generated entry array. The lookup is then wrapped as a translation
 * object.
 */
#include "messages/english_texts.h"

#include <string_view>
#include <unordered_map>

namespace vundral::ui {
namespace {

struct Key {
  std::string_view Context;
  std::string_view German;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return std::hash<std::string_view>()(k.Context) * 31 + std::hash<std::string_view>()(k.German);
  }
};

const std::unordered_map<Key, const char*, KeyHash>& Table() {
  // A function-local static is initialised once, even with several threads; when keys repeat,
  // emplace keeps the first entry.
  static const std::unordered_map<Key, const char*, KeyHash> table = [] {
    std::unordered_map<Key, const char*, KeyHash> made;
    for (std::size_t i = 0; i < kEnglishEntryCount; ++i) {
      made.emplace(Key{kEnglishEntries[i].Context, kEnglishEntries[i].German}, kEnglishEntries[i].English);
    }
    return made;
  }();
  return table;
}

}  // namespace

std::string EnglishFor(const char* context, const char* german) {
  const auto& table = Table();
  const auto found = table.find(Key{context, german});
  // A text with no entry comes back in German, as given.
  return found == table.end() ? std::string(german) : std::string(found->second);
}

const gui::Translation& EnglishTranslation() {
  static const gui::Translation english{gui::Language::kEnglish, &EnglishFor};
  return english;
}

}  // namespace vundral::ui
