// qelcnv: the 2.2 to 2.4 list-file converter on the host palmtop. DOS paths
// on its command line name files under the palmtop root's drive folders.

#include <string>
#include <vector>

#include "converter/converter.h"
#include "host/drives/host_dos.h"
#include "host/settings/host_environment.h"
#include "host/bios/host_palmtop.h"
#include "host/front_ends/std_console.h"
#include "palmtop/machine.h"
#include "palmtop/memory.h"

int main(int argc, char** argv) {
  qel::StdConsole console;
  const std::vector<std::string> arguments(argv, argv + argc);
  // The usage needs no palmtop: it is given before the settings are judged.
  if (qel::AsksForUsage(arguments)) {
    console.Out(qel::kConverterUsage);
    return 0;
  }
  try {
    const qel::HostEnvironment environment = qel::ReadHostEnvironment(console);
    qel::HostDos dos(environment.root);
    // The palmtop's DOS heap, as large as palmtop.ini's "memory" says.
    qel::Memory memory(qel::HostPalmtop::ReadState(environment.root).memory_bytes);
    const int status = qel::RunConverter(dos, memory, console, arguments);
    console.Flush();
    return status;
  } catch (const qel::ProgramExit& stop) {
    console.Flush();
    return stop.code;
  }
}
