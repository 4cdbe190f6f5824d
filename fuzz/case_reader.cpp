// libFuzzer harness of the command-line tool's case reader, driven as the tool drives it:
// the bytes parsed as a JSON case file (comments allowed), the case read and validated,
// the model evaluated and both outputs (table and JSON) formed. A refused case ends in an
// exception with a message, as the tool reports it; anything else (a crash, a hang, a
// sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "case.hpp"
#include "eval.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace corvane::cli;
  using namespace corvane::model;
  try {
    // The reader's own parser, with its nesting limit, as the tool reads a file.
    const nlohmann::json j =
        parse_json_text(std::string_view(reinterpret_cast<const char*>(data), size));
    const EvalOutput r = evaluate(parse_case(j, "fuzz.json"));
    std::ostringstream table;
    print_table(table, r);
    (void)to_json(r).dump();
  } catch (const std::exception& e) {
    (void)e.what();
  }
  return 0;
}
