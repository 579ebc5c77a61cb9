/*
 * Folds case for the 26 English letters and leaves other characters as they are. Compare and Match
 * work on capitalised copies, so neither regards case, while ToLower and ToUpper rewrite the
 * caller's text in place. Matches calls itself on ever shorter views of text and pattern.
 */
#include "host/collation.h"

namespace parlen::host {
namespace {

using Protocol = EFI_UNICODE_COLLATION2_PROTOCOL;

char16_t Upper(char16_t letter) {
  return letter >= u'a' && letter <= u'z' ? letter - u'a' + u'A' : letter;
}

char16_t Lower(char16_t letter) {
  return letter >= u'A' && letter <= u'Z' ? letter - u'A' + u'a' : letter;
}

// `set` is what stands between brackets: characters and ranges.
bool InSet(char16_t character, std::u16string_view set) {
  for (size_t i = 0; i < set.size(); ++i) {
    const char16_t first = set[i];
    // In A-C, `i` jumps to the C and the test covers A to C; a dash at the end stands for itself.
    if (i + 2 < set.size() && set[i + 1] == u'-') i += 2;
    if (character >= first && character <= set[i]) return true;
  }
  return false;
}

bool Matches(std::u16string_view text, std::u16string_view pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == u'*') {
    // *B against AB first tries the star as nothing and fails on A, then drops the A and matches.
    return Matches(text, pattern.substr(1)) || (!text.empty() && Matches(text.substr(1), pattern));
  }
  if (text.empty()) return false;
  if (pattern[0] != u'[') {
    return (pattern[0] == u'?' || pattern[0] == text[0]) &&
           Matches(text.substr(1), pattern.substr(1));
  }
  const size_t end = pattern.find(u']');
  // A bracket that is never closed matches nothing.
  return end != pattern.npos && InSet(text[0], pattern.substr(1, end - 1)) &&
         Matches(text.substr(1), pattern.substr(end + 1));
}

int64_t EFIAPI Compare(Protocol*, const char16_t* a, const char16_t* b) {
  return InCapitals(a).compare(InCapitals(b));
}

bool EFIAPI Match(Protocol*, const char16_t* text, const char16_t* pattern) {
  return Matches(InCapitals(text), InCapitals(pattern));
}

void EFIAPI ToLower(Protocol*, char16_t* text) {
  for (; *text; ++text) *text = Lower(*text);
}

void EFIAPI ToUpper(Protocol*, char16_t* text) {
  for (; *text; ++text) *text = Upper(*text);
}

}  // namespace

std::u16string InCapitals(std::u16string text) {
  for (char16_t& letter : text) letter = Upper(letter);
  return text;
}

Protocol MakeCollation() { return {Compare, Match, ToLower, ToUpper, nullptr, nullptr, "en"}; }

}  // namespace parlen::host
