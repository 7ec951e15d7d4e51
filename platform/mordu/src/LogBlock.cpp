/*
 * Builds one module block in memory, a line per call, and cleans the strings passed in so that a
 * blank, a colon or a line break inside one cannot shift the parts of its line. Tokens go through
 * Token, names through Name and values through Value; Line then appends the finished line to
 * text_. The order of the lines is the caller's: nothing here checks that a start has its stop.
 */
#include "LogBlock.h"

namespace mordu_service {

namespace {

// A C1 control in its UTF-8 form starts at `i`: C2 followed by 80 to 9F.
bool IsC1At(const std::string& text, size_t i) {
  // A C2 that ends the text is no control, and the byte after it is not read. C2 9B counts as one,
  // C2 A9 does not.
  if (static_cast<unsigned char>(text[i]) != 0xc2 || i + 1 >= text.size()) return false;
  const unsigned char next = static_cast<unsigned char>(text[i + 1]);
  return next >= 0x80 && next <= 0x9f;
}

}  // namespace

std::string LogBlock::Token(const std::string& text) {
  std::string token;
  token.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    if (u <= 0x20 || u == 0x7f) {
      token += '_';
    } else if (IsC1At(text, i)) {
      token += '_';
      // The second byte is skipped as well, so the pair gives one "_" and not two.
      ++i;
    } else {
      token += text[i];
    }
  }
  // Parts of a line are told apart by position, so an empty one needs something to hold its place.
  return token.empty() ? "-" : token;
}

std::string LogBlock::Name(const std::string& text) {
  std::string name = Token(text);
  // Token has run already, so "Fan: 1" arrives as "Fan:_1" and leaves as "Fan__1".
  for (char& c : name)
    if (c == ':') c = '_';
  return name;
}

std::string LogBlock::Blanked(const std::string& text) {
  std::string blanked;
  blanked.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    if (u < 0x20 || u == 0x7f) {
      blanked += ' ';
    } else if (IsC1At(text, i)) {
      blanked += ' ';  // a C1 control in its UTF-8 form
      ++i;
    } else {
      blanked += text[i];
    }
  }
  return blanked;
}

std::string LogBlock::Value(const std::string& text) {
  const std::string value = Blanked(text);
  const size_t begin = value.find_first_not_of(' ');
  if (begin == std::string::npos) return "-";
  const size_t end = value.find_last_not_of(' ');
  // Blanks inside the value stay: "\t4 2\n" becomes "4 2".
  return value.substr(begin, end - begin + 1);
}

void LogBlock::GroupHead(const std::string& time, const std::string& module, int64_t group) {
  Line("+++ " + Token(time) + " " + Token(module) + " " + std::to_string(group));
}

void LogBlock::DeviceLine(const std::string& name, const std::string& value) {
  Line(Name(name) + ": " + Value(value));
}

void LogBlock::Resource(const std::string& type, uint64_t index,
                        const std::vector<std::pair<std::string, std::string>>& values) {
  Line(">>> RESOURCE " + Token(type));
  Line("INDEX: " + std::to_string(index));
  for (const auto& value : values) DeviceLine(value.first, value.second);
  Line("<<< RESOURCE");
}

void LogBlock::TestsStart() { Line("START TESTS"); }

void LogBlock::TestStart(const std::string& time, const std::string& test) {
  Line(Token(time) + " START " + Token(test));
}

// With text "FAN_LOW", parameters "CPU 1" and "900" and code "77" it returns "FAN_LOW CPU_1 900
// CODE 77"; the line has the time and kind before that.
std::string LogBlock::Message(const std::string& time, const std::string& kind,
                              const std::string& text, const std::vector<std::string>& parameters,
                              const std::string& code) {
  std::string rest = Token(text);
  for (const std::string& parameter : parameters) {
    // A parameter that reads "CODE" would be taken for the code keyword.
    const std::string token = Token(parameter);
    rest += " " + (token == "CODE" ? "_CODE" : token);
  }
  if (!code.empty()) rest += " CODE " + Token(code);
  Line(Token(time) + " " + Token(kind) + " " + rest);
  return rest;
}

void LogBlock::TestStop(const std::string& time, const std::string& test, const std::string& status,
                        int64_t seconds) {
  Line(Token(time) + " STOP " + Token(test) + " " + Token(status) + " " + std::to_string(seconds) +
       " S");
}

void LogBlock::TestsStop(const std::string& result) { Line("STOP TESTS " + Token(result)); }

void LogBlock::GroupEnd(const std::string& module) { Line("--- " + Token(module)); }

}  // namespace mordu_service
