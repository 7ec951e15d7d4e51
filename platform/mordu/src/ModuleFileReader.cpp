/*
 * Turns a JSON description into a ServiceModule with its devices, tools, tests and diagnostics.
 * ReadFile loads a regular file of limited size and ReadText takes text already at hand; both
 * parse it and pass the tree to BuildChecked. Build walks the tree through small typed readers
 * (String, Integer, Array and the like), which give a default for an absent member and call Fail
 * for a wrong one. Fail throws, so the first error ends the build, the half-made module is freed,
 * and the caller gets nullptr and, if it asked for one, an error text.
 */
#include "ModuleFileReader.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace mordu_service {

namespace {

using nlohmann::json;

// Thrown inside this file only; ReadText turns it into an error line.
struct FormatError : std::runtime_error {
  // Fail throws it with a text that has been through OneLine, so BuildChecked can pass what() on
  // as it is.
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

// The error is one line of the error log and of the console: the names it quotes come from
// the file, so their control characters are written as \xNN (a C1 control in its UTF-8
// form as its two bytes).
std::string OneLine(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string line;
  line.reserve(text.size());
  const auto escape = [&line](unsigned char code) {
    line += "\\x";
    // The two halves of the byte give the two digits: 0x1B gives 1 and b, written \x1b.
    line += kHex[code >> 4];
    line += kHex[code & 0xF];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char code = static_cast<unsigned char>(text[i]);
    // Past the end this is 0, which lies outside 80 to 9F, so a C2 that ends the text is copied
    // unchanged.
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (code < 0x20 || code == 0x7F) {
      escape(code);
    } else if (code == 0xC2 && next >= 0x80 && next <= 0x9F) {
      escape(code);
      escape(next);
      ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

// The readers below rely on [[noreturn]]: they use a value right after the check that calls Fail,
// with no return in between. `where` names the place in the file, as in "test FAN question".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw FormatError(OneLine(where + ": " + what));
}

// A member set to null counts as absent, so it gets the default or, when required, the "is
// missing" error. The pointer leads into the parsed tree and is good only while that tree lives.
const json* Member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// `required` asks only that the member is there. An empty string passes, so callers that need some
// text check for that themselves.
std::string String(const json& object, const char* key, const std::string& where,
                   bool required = false, const std::string& fallback = std::string()) {
  const json* value = Member(object, key);
  if (value == nullptr) {
    if (required) Fail(where, std::string("\"") + key + "\" is missing");
    return fallback;
  }
  if (!value->is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
  return value->get<std::string>();
}

// The fallback is returned as it is, without the range check. A number written with a fraction is
// refused, even 5.0, because the parser does not store it as an integer.
int64_t Integer(const json& object, const char* key, const std::string& where, int64_t fallback,
                int64_t min = INT64_MIN, int64_t max = INT64_MAX) {
  const json* value = Member(object, key);
  if (value == nullptr) return fallback;
  if (!value->is_number_integer()) Fail(where, std::string("\"") + key + "\" must be an integer");
  // Values above INT64_MAX are held as unsigned and would turn negative in the conversion, so they
  // are cut to INT64_MAX first. 9223372036854775808 then fails a limit of 255 as too large and,
  // where the limit is INT64_MAX itself, is read as that.
  int64_t number = value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX
                       ? INT64_MAX
                       : value->get<int64_t>();
  if (number < min || number > max) {
    Fail(where, std::string("\"") + key + "\" is out of range (" + std::to_string(min) + " to " +
                    std::to_string(max) + ")");
  }
  return number;
}

bool Boolean(const json& object, const char* key, const std::string& where, bool fallback) {
  const json* value = Member(object, key);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
  return value->get<bool>();
}

// An absent list reads as an empty one, so callers can loop without asking first. The reference is
// to the parsed tree or to the static list, never to a temporary, so it stays good for the whole
// loop.
const json& Array(const json& object, const char* key, const std::string& where) {
  static const json empty = json::array();
  const json* value = Member(object, key);
  if (value == nullptr) return empty;
  if (!value->is_array()) Fail(where, std::string("\"") + key + "\" must be a list");
  return *value;
}

// A tool's "readings": per drive its udi, name and attributes.
ToolResult ReadToolReadings(const json& tool, const std::string& where) {
  ToolResult result;
  for (const json& drive : Array(tool, "readings", where)) {
    if (!drive.is_object()) Fail(where, "each reading must be an object");
    ToolDriveReading reading;
    // Read before the attributes, because errors in those quote it to show which drive is meant.
    reading.udi = String(drive, "udi", where, true);
    reading.name = String(drive, "name", where, true);
    for (const json& a : Array(drive, "attributes", where + " " + reading.udi)) {
      if (!a.is_object()) Fail(where, "each attribute must be an object");
      const std::string in = where + " " + reading.udi;
      ToolAttribute attribute;
      // Integer has checked the range before the cast, so the narrowing loses nothing; 256 ends
      // the read with an error.
      attribute.id = static_cast<int>(Integer(a, "id", in, 0, 0, 255));
      attribute.name = String(a, "name", in, true);
      attribute.value = static_cast<int>(Integer(a, "value", in, 0, 0, 255));
      attribute.worst = static_cast<int>(Integer(a, "worst", in, 0, 0, 255));
      attribute.threshold = static_cast<int>(Integer(a, "threshold", in, 0, 0, 255));
      attribute.raw = String(a, "raw", in, true);
      reading.attributes.push_back(std::move(attribute));
    }
    result.drives.push_back(std::move(reading));
  }
  return result;
}

// Does for objects what Array does for lists. A module without "scan" or "check" therefore still
// goes through the same code and gets the default of each setting in them.
const json& Object(const json& object, const char* key, const std::string& where) {
  static const json empty = json::object();
  const json* value = Member(object, key);
  if (value == nullptr) return empty;
  if (!value->is_object()) Fail(where, std::string("\"") + key + "\" must be an object");
  return *value;
}

// Names end up as single tokens of the text log and in file names.
void CheckName(const std::string& name, const std::string& where) {
  if (name.empty()) Fail(where, "the name is empty");
  for (char c : name) {
    // The ranges are spelled out so that the result does not depend on the locale; the bytes of a
    // non-ASCII letter fail. "FAN|1-A.2" passes, "FAN 1" and "FAN:1" do not.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '|' || c == '-' || c == '.';
    if (!ok) Fail(where, "name \"" + name + "\" may hold only letters, digits and _ | - .");
  }
}

std::vector<std::string> StringList(const json& object, const char* key, const std::string& where) {
  std::vector<std::string> list;
  for (const json& item : Array(object, key, where)) {
    // Unlike a null member, a null entry is an error. Accepted strings keep the order of the file,
    // repeats included.
    if (!item.is_string()) Fail(where, std::string("\"") + key + "\" must hold strings");
    list.push_back(item.get<std::string>());
  }
  return list;
}

// Pairs keep their order, so they are written as [["KEY", "VALUE"], ...].
std::vector<std::pair<std::string, std::string>> Pairs(const json& object, const char* key,
                                                       const std::string& where) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const json& item : Array(object, key, where)) {
    // The size is tested before the entries, since reading item[1] of a const list that has no
    // such entry is undefined. A name may come twice: both pairs are kept.
    if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string()) {
      Fail(where,
           std::string("each entry of \"") + key + "\" must be a pair [\"NAME\", \"VALUE\"]");
    }
    pairs.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
  }
  return pairs;
}

std::map<std::string, std::string> StringMap(const json& object, const char* key,
                                             const std::string& where) {
  std::map<std::string, std::string> map;
  // Object is called for both ends of the loop, which works because each call returns the same
  // node, or the same static empty object, so the iterators may be compared.
  for (auto it = Object(object, key, where).begin(); it != Object(object, key, where).end(); ++it) {
    if (!it.value().is_string())
      Fail(where, std::string("values of \"") + key + "\" must be strings");
    map[it.key()] = it.value().get<std::string>();
  }
  return map;
}

// A module without "version" is 1.0.0.0. One that gives it must give all four parts: "1.2" and [1,
// 2] are both errors.
ProductVersion Version(const json& module) {
  const json* value = Member(module, "version");
  if (value == nullptr) return ProductVersion(1, 0, 0, 0);
  uint32_t parts[4] = {0, 0, 0, 0};
  if (value->is_array()) {
    if (value->size() != 4) Fail("version", "must hold four numbers");
    for (size_t i = 0; i < 4; ++i) {
      if (!(*value)[i].is_number_unsigned()) Fail("version", "must hold four numbers");
      parts[i] = static_cast<uint32_t>((*value)[i].get<uint64_t>());
    }
  } else if (value->is_string()) {
    std::istringstream in(value->get<std::string>());
    char dot = 0;
    if (!(in >> parts[0] >> dot) || dot != '.' || !(in >> parts[1] >> dot) || dot != '.' ||
        !(in >> parts[2] >> dot) || dot != '.' || !(in >> parts[3]) || !in.eof()) {
      Fail("version", "must read MAJOR.MINOR.PATCH.REVISION");
    }
  } else {
    Fail("version", "must be \"1.2.3.4\" or [1, 2, 3, 4]");
  }
  return ProductVersion(parts[0], parts[1], parts[2], parts[3]);
}

// The steps are read first because their count limits every "after_step" that follows, in the
// messages and in the question.
TestScript Script(const json& test, const std::string& where) {
  TestScript script;
  // The upper limit of 86400000 ms is 24 hours.
  script.duration_ms = Integer(test, "duration_ms", where, 0, 0, 86400000);
  for (const json& step : Array(test, "steps", where)) {
    if (!step.is_object()) Fail(where, "each step must be an object");
    TestScript::Step s;
    s.progress = static_cast<int>(Integer(step, "progress", where + " step", 0, 0, 100));
    s.message = String(step, "message", where + " step");
    script.steps.push_back(s);
  }
  // With three steps this is 2, and "after_step" may be -1 to 2. Without steps it is -1, and -1 is
  // the one value accepted.
  const int last_step = static_cast<int>(script.steps.size()) - 1;
  for (const json& message : Array(test, "messages", where)) {
    if (!message.is_object()) Fail(where, "each message must be an object");
    TestScript::Message m;
    m.kind = String(message, "kind", where + " message", false, "MESSAGE");
    // The spelling must match exactly: "warning" is refused.
    if (m.kind != "MESSAGE" && m.kind != "WARNING" && m.kind != "ERROR" && m.kind != "CRITICAL") {
      Fail(where + " message", "kind must be MESSAGE, WARNING, ERROR or CRITICAL");
    }
    m.text = String(message, "text", where + " message", true);
    m.parameters = StringList(message, "parameters", where + " message");
    m.code = String(message, "code", where + " message");
    m.after_step = static_cast<int>(
        Integer(message, "after_step", where + " message", -1, -1, last_step < 0 ? -1 : last_step));
    script.messages.push_back(m);
  }
  const json* question = Member(test, "question");
  if (question != nullptr) {
    const std::string qwhere = where + " question";
    if (!question->is_object()) Fail(qwhere, "must be an object");
    TestScript::Question& q = script.question;
    // An empty object is not the same as no question: it counts as present and then fails because
    // "text" is missing.
    q.present = true;
    q.title = String(*question, "title", qwhere, false, "QUESTION");
    q.text = String(*question, "text", qwhere, true);
    q.type = static_cast<int>(Integer(*question, "type", qwhere, 0, 0, 3));
    q.buttons = static_cast<int>(Integer(*question, "buttons", qwhere, 2, 0, 2));
    q.after_step = static_cast<int>(
        Integer(*question, "after_step", qwhere, -1, -1, last_step < 0 ? -1 : last_step));
    for (const json& field : Array(*question, "fields", qwhere)) {
      if (!field.is_object()) Fail(qwhere, "each field must be an object");
      TestScript::Field f;
      f.label = Boolean(field, "label", qwhere + " field", true);
      f.text = String(field, "text", qwhere + " field");
      f.tooltip = String(field, "tooltip", qwhere + " field");
      f.hidden =
          static_cast<int>(Integer(field, "hidden", qwhere + " field", 0, INT32_MIN, INT32_MAX));
      f.properties = StringMap(field, "properties", qwhere + " field");
      q.fields.push_back(f);
    }
    const json& answers = Object(*question, "status_by_answer", qwhere);
    for (auto it = answers.begin(); it != answers.end(); ++it) {
      int answer = -1;
      // stoi stops at the first character that does not belong to the number, so `used` tells
      // whether the whole key was one: "3" gives 3, while "3x" uses one of two characters and
      // becomes -1. A key that makes stoi throw, such as "yes", becomes -1 too, and the range
      // check below refuses them all with the same message.
      try {
        size_t used = 0;
        answer = std::stoi(it.key(), &used);
        if (used != it.key().size()) answer = -1;
      } catch (const std::exception&) {
        answer = -1;
      }
      if (answer < 0 || answer > 4) Fail(qwhere, "status_by_answer keys are the answers 0 to 4");
      if (!it.value().is_number_integer()) Fail(qwhere, "status_by_answer values must be integers");
      q.status_by_answer[answer] = it.value().get<int>();
    }
  }
  script.status = static_cast<int>(Integer(test, "status", where, 0, INT32_MIN, INT32_MAX));
  return script;
}

ConfigurationRule Rule(const json& test, const std::string& where) {
  ConfigurationRule rule;
  const json* config = Member(test, "config");
  // A test without "config" gets the rule just as it was constructed, with `present` not set here.
  if (config == nullptr) return rule;
  const std::string cwhere = where + " config";
  if (!config->is_object()) Fail(cwhere, "must be an object");
  rule.present = true;
  rule.section = String(*config, "section", cwhere, true);
  rule.key = String(*config, "key", cwhere, true);
  // Section and key are stored in upper case, so the file may write "Fan" or "FAN". The cast to
  // unsigned char is needed because toupper is undefined for most negative values, which a plain
  // char can hold.
  for (char& c : rule.section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : rule.key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  rule.required = Boolean(*config, "required", cwhere, false);
  rule.digits = Boolean(*config, "digits", cwhere, true);
  // The default range runs from 0 to the largest int64, so a rule with a negative lower limit has
  // to give "min".
  rule.min = Integer(*config, "min", cwhere, 0);
  rule.max = Integer(*config, "max", cwhere, INT64_MAX);
  rule.code = static_cast<int>(Integer(*config, "code", cwhere, 1118, 1, INT32_MAX));
  return rule;
}

// Serves the module's "tests" list as well as tests written inside a diagnostic. The module takes
// the test over; the returned pointer lets a diagnostic refer to it and must not be deleted.
ServiceTest* AddTest(ServiceModule* module, const json& test, uint32_t sequence) {
  if (!test.is_object()) Fail("tests", "each test must be an object");
  const std::string name = String(test, "name", "test", true);
  const std::string where = "test " + name;
  CheckName(name, where);
  // Diagnostics refer to tests by name, so a name has to lead to one test.
  if (module->FindTestByName(name) != nullptr) Fail(where, "is defined twice");
  // Without an "id" in the file, the module number goes into the upper 32 bits and the sequence
  // into the lower ones: the second test of module 3 gets 3 * 4294967296 + 2 = 12884901890.
  RunAttributes attributes(
      module->number(), static_cast<uint32_t>(Integer(test, "kind", where, 0, 0, UINT32_MAX)),
      sequence,
      static_cast<uint64_t>(Integer(test, "id", where,
                                    (static_cast<int64_t>(module->number()) << 32) | sequence, 1,
                                    INT64_MAX)));
  // All parts of the test are read while it is constructed, so a bad field ends the build before
  // the module is given the test.
  std::unique_ptr<ServiceTest> made(new ServiceTest(
      module, name, String(test, "description", where), attributes,
      Boolean(test, "requires_user", where, false), StringList(test, "applies_to", where),
      Rule(test, where), Script(test, where)));
  ServiceTest* added = module->AddTest(std::move(made));
  const json* option = Member(test, "option");
  if (option != nullptr) {
    if (!option->is_object()) Fail(where + " option", "must be an object");
    const std::string short_name = String(*option, "short", where + " option", true);
    const std::string long_name = String(*option, "long", where + " option", true);
    if (short_name.empty() || long_name.empty()) Fail(where + " option", "names must not be empty");
    // Options are filed under the attributes, so a second option with equal attributes is refused
    // before it is added.
    if (module->attribute_names()->count(attributes) != 0) Fail(where, "its id is used twice");
    // The range check for "parameters" runs from OPTION_PARAMETERS_REQUIRED to
    // OPTION_PARAMETERS_NONE, so these two have to stay the lowest and the highest value of their
    // set.
    module->AddTestOption(
        attributes, std::unique_ptr<ServiceOption>(new ServiceOption(
                        short_name, long_name,
                        static_cast<int>(Integer(*option, "parameters", where + " option",
                                                 OPTION_PARAMETERS_NONE, OPTION_PARAMETERS_REQUIRED,
                                                 OPTION_PARAMETERS_NONE)))));
  }
  return added;
}

// The order of the sections matters. The number is set before tests and diagnostics because their
// attributes and default ids are made from it, and the tests come before the diagnostics, which
// look them up by name. When a reader throws, the unique_ptr frees the module built so far.
std::unique_ptr<ServiceModule> Build(const json& root, uint16_t number) {
  if (!root.is_object()) Fail("module", "the file must hold one JSON object");
  std::unique_ptr<ServiceModule> module(new ServiceModule);
  const std::string name = String(root, "name", "module", true);
  CheckName(name, "module");
  module->set_name(name);
  // The caller's `number` counts only when the file gives none.
  module->set_number(static_cast<uint16_t>(Integer(root, "number", "module", number, 0, 65535)));
  module->set_help(String(root, "help", "module"));
  module->set_version(Version(root));

  const json& scan = Object(root, "scan", "module");
  std::vector<bool> results;
  for (const json& r : Array(scan, "results", "scan")) {
    if (!r.is_boolean()) Fail("scan", "\"results\" must hold true or false");
    results.push_back(r.get<bool>());
  }
  // A missing or empty list becomes a single true, so set_scan is never given an empty one.
  if (results.empty()) results.push_back(true);
  module->set_scan(Integer(scan, "delay_ms", "scan", 0, 0, 3600000), results);
  const json& check = Object(root, "check", "module");
  module->set_check(Integer(check, "delay_ms", "check", 0, 0, 3600000),
                    Boolean(check, "available", "check", true));

  for (const json& tool : Array(root, "tools", "module")) {
    if (!tool.is_object()) Fail("tools", "each tool must be an object");
    const std::string tool_name = String(tool, "name", "tool", true);
    CheckName(tool_name, "tool");
    ServiceTool* added = module->AddTool(std::unique_ptr<ServiceTool>(
        new ServiceTool(tool_name, String(tool, "description", "tool " + tool_name),
                        String(tool, "hint", "tool " + tool_name, true),
                        Integer(tool, "duration_ms", "tool " + tool_name, 0, 0, 86400000))));
    // The tool is in the module by now, but a bad reading still leaves no half-filled tool behind,
    // since the throw discards the whole module.
    added->set_readings(ReadToolReadings(tool, "tool " + tool_name));
  }

  std::map<std::string, bool> ids;
  for (const json& device : Array(root, "devices", "module")) {
    if (!device.is_object()) Fail("devices", "each device must be an object");
    const std::string id = String(device, "id", "device", true);
    const std::string where = "device " + id;
    if (id.empty()) Fail("device", "the id is empty");
    // Ids have to differ within the module only; the map starts empty for each build.
    if (ids.count(id) != 0) Fail(where, "the id is used twice");
    ids[id] = true;
    SystemComponentInformation information;
    information.name = String(device, "name", where, true);
    information.details = Pairs(device, "details", where);
    // These names have a meaning of their own on the log's device lines.
    for (const auto& detail : information.details) {
      if (detail.first == "UDI" || detail.first == "DISPLAY_NAME" ||
          detail.first == "DISPLAYNAME") {
        Fail(where, "a detail may not be named \"" + detail.first + "\"");
      }
    }
    information.attributes = StringMap(device, "attributes", where);
    std::vector<SystemComponentResource> resources;
    for (const json& resource : Array(device, "resources", where)) {
      if (!resource.is_object()) Fail(where, "each resource must be an object");
      SystemComponentResource r;
      r.type = String(resource, "type", where + " resource", true);
      CheckName(r.type, where + " resource type");
      r.properties = Pairs(resource, "values", where + " resource");
      for (const auto& value : r.properties) {
        // LogBlock::Resource writes an INDEX line of its own before the values, and a value of
        // that name could not be told from it.
        if (value.first == "INDEX") Fail(where + " resource", "a value may not be named \"INDEX\"");
      }
      resources.push_back(r);
    }
    // Used for a device that gives no "udi": the module name in lower case, "-" and the id, so
    // module "Cooling" with id "2" gives "cooling-2".
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    module->AddDevice(std::unique_ptr<ServiceDevice>(
        new ServiceDevice(id, String(device, "udi", where, false, lower + "-" + id),
                          StringList(device, "classes", where), information, resources)));
  }

  // One count runs through all tests of the module, including those written inside diagnostics:
  // after five listed tests, the first of those gets 6. It is raised before use, so even in module
  // 0 no default id is 0.
  uint32_t sequence = 0;
  for (const json& test : Array(root, "tests", "module")) AddTest(module.get(), test, ++sequence);

  uint32_t diagnostic_sequence = 0;
  for (const json& diagnostic : Array(root, "diagnostics", "module")) {
    if (!diagnostic.is_object()) Fail("diagnostics", "each diagnostic must be an object");
    const std::string diagnostic_name = String(diagnostic, "name", "diagnostic", true);
    const std::string where = "diagnostic " + diagnostic_name;
    CheckName(diagnostic_name, where);
    ++diagnostic_sequence;
    // Default ids of diagnostics start above 0x10000 in the lower half, which keeps them apart
    // from those of the first 65536 tests. The first diagnostic of module 3 gets 12884901888 +
    // 65537 = 12884967425.
    RunAttributes attributes(
        module->number(),
        static_cast<uint32_t>(Integer(diagnostic, "kind", where, 0, 0, UINT32_MAX)),
        diagnostic_sequence,
        static_cast<uint64_t>(Integer(
            diagnostic, "id", where,
            (static_cast<int64_t>(module->number()) << 32) | (0x10000 + diagnostic_sequence), 1,
            INT64_MAX)));
    ServiceDiagnostic* made =
        module->AddDiagnostic(std::unique_ptr<ServiceDiagnostic>(new ServiceDiagnostic(
            diagnostic_name, String(diagnostic, "description", where), attributes)));
    for (const json& entry : Array(diagnostic, "tests", where)) {
      ServiceTest* test = nullptr;
      // A string names a test that has been read already; anything else must be a test object,
      // which AddTest checks. A test defined this way joins the module like the listed ones, so a
      // later diagnostic can name it, but an earlier one cannot.
      if (entry.is_string()) {
        test = module->FindTestByName(entry.get<std::string>());
        if (test == nullptr)
          Fail(where, "names an unknown test \"" + entry.get<std::string>() + "\"");
      } else {
        test = AddTest(module.get(), entry, ++sequence);
      }
      made->AddTest(test);
    }
    const json* option = Member(diagnostic, "option");
    if (option != nullptr) {
      if (!option->is_object()) Fail(where + " option", "must be an object");
      const std::string letter = String(*option, "letter", where + " option", true);
      const std::string long_name = String(*option, "long", where + " option", true);
      // size() counts bytes, so the letter has to be a one-byte character: "é" takes two bytes in
      // UTF-8 and is refused.
      if (letter.size() != 1 || long_name.empty()) {
        Fail(where + " option", "needs one letter and a long name");
      }
      if (module->diagnostic_map()->count(attributes) != 0) Fail(where, "its id is used twice");
      module->AddDiagnosticOption(attributes, std::unique_ptr<ServiceOption>(new ServiceOption(
                                                  letter, long_name, OPTION_PARAMETERS_NONE)));
    }
  }
  return module;
}

// The limit is shown in whole MiB, rounded down, so a limit that is not a multiple of 1 MiB would
// appear smaller than it is.
std::string TooLarge(uint64_t size) {
  return "is larger than the limit of " +
         std::to_string(ModuleFileReader::kMaxFileSize / (1024 * 1024)) + " MiB (" +
         std::to_string(size) + " bytes)";
}

// The whole file into *text; false with *error set when it cannot be read or is larger than
// the limit.
bool ReadBounded(const std::string& path, std::string* text, std::string* error) {
  // Never waits on a FIFO or a device put in the module folder.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot be opened";
    return false;
  }
  struct stat info;
  std::string failure;
  // fstat asks about the open descriptor and not the path, so the file checked is the file read,
  // even if the name is given to another one meanwhile. A directory can be opened for reading too
  // and is stopped here.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    failure = "is not a regular file";
  } else if (static_cast<uint64_t>(info.st_size) > ModuleFileReader::kMaxFileSize) {
    failure = TooLarge(static_cast<uint64_t>(info.st_size));
  } else {
    text->clear();
    // The size only saves regrowing the string. The loop reads to the real end of the file,
    // whether that comes sooner or later.
    text->reserve(static_cast<size_t>(info.st_size));
    char block[64 * 1024];
    for (;;) {
      const ssize_t got = read(fd, block, sizeof(block));
      // A signal came before any byte was read, so trying again loses nothing.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failure = "cannot be read";
      // 0 is the end of the file; a negative result leaves with `failure` set on the line before.
      if (got <= 0) break;
      // It may have grown since it was looked at.
      if (text->size() + static_cast<size_t>(got) > ModuleFileReader::kMaxFileSize) {
        failure = TooLarge(text->size() + static_cast<size_t>(got));
        break;
      }
      text->append(block, static_cast<size_t>(got));
    }
  }
  // The failed checks, the read errors and the good end all come through here, so none of them
  // needs a close of its own.
  close(fd);
  if (failure.empty()) return true;
  // Whatever was read before the failure is dropped, so the caller does not get the first part of
  // a file.
  text->clear();
  if (error) *error = failure;
  return false;
}

// FormatError is caught first because it is a std::exception as well: the other way round, its
// text would get the "cannot be read: " prefix. The second handler turns other standard
// exceptions, such as those of the JSON library, into an error text, so they do not reach the
// caller.
std::unique_ptr<ServiceModule> BuildChecked(const json& root, uint16_t number, std::string* error) {
  try {
    return Build(root, number);
  } catch (const FormatError& e) {
    if (error) *error = e.what();
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot be read: ") + e.what();
  }
  return nullptr;
}

}  // namespace

// `error` may be null, and it is left untouched on success, so the returned pointer is what tells
// whether the read worked.
std::unique_ptr<ServiceModule> ModuleFileReader::ReadFile(const std::string& path, uint16_t number,
                                                          std::string* error) {
  std::string text;
  if (!ReadBounded(path, &text, error)) return nullptr;
  // The last argument turns the parser's exceptions off: bad text gives a discarded value, which
  // is tested below.
  json root = json::parse(text, nullptr, false);
  // The text is not needed once parsed; the module is built from the parsed form.
  std::string().swap(text);
  if (root.is_discarded()) {
    if (error) *error = "is not valid JSON";
    return nullptr;
  }
  return BuildChecked(root, number, error);
}

// Takes the same way as ReadFile once the text is there. The size limit is part of ReadBounded, so
// it does not apply to text passed in here.
std::unique_ptr<ServiceModule> ModuleFileReader::ReadText(const std::string& text, uint16_t number,
                                                          std::string* error) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    if (error) *error = "is not valid JSON";
    return nullptr;
  }
  return BuildChecked(root, number, error);
}

}  // namespace mordu_service
