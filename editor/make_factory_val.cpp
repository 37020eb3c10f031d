// Build-time tool: writes the factory values file, the record a reset writes, to the path
// it is given (the build puts it beside the programs; the demo folder and the
// installation copy it from there).
#include <cstdio>
#include <fstream>
#include <iostream>

#include "values/values_record.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_factory_val <path>\n";
    return 2;
  }
  const values::Record record = values::EncodeRecord(values::FactoryTable());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(record.data()),
            static_cast<std::streamsize>(record.size()));
  out.close();
  if (!out) {
    std::cerr << "make_factory_val: cannot write " << argv[1] << "\n";
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
