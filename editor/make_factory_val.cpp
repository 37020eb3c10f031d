// Build-time tool: writes the factory values file, the record a reset writes, to the path
// it is given (the build puts it beside the programs; the demo folder and the
// installation copy it from there).
#include <cstdio>

#include "values/values_record.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_factory_val <path>\n", stderr);
    return 2;
  }
  const values::Record record = values::EncodeRecord(values::FactoryTable());
  std::FILE* out = std::fopen(argv[1], "wb");
  bool written =
      out != nullptr && std::fwrite(record.data(), 1, record.size(), out) == record.size();
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "make_factory_val: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
