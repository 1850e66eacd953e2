// qel-topcard SOURCE OUTPUT: draws a TopCard picture from its text source and
// writes it as a monochrome PCX file. The demo palmtop's picture is made so.

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "setup/card_art.h"
#include "setup/pcx.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qel-topcard SOURCE.art OUTPUT.pcx\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "qel-topcard: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  const auto image = qel::DrawCardArt(source, error);
  if (!image) {
    std::cerr << "qel-topcard: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  const std::vector<uint8_t> pcx = qel::EncodePcx(*image);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
  out.close();
  if (!out) {
    std::cerr << "qel-topcard: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
