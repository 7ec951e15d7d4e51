// Two threads of the program's own write one counter without a lock while Qt is loaded and an
// application object exists. The thread build's rules on Qt's libraries must leave this race
// reported: they cover only what Qt orders.
#include <QCoreApplication>
#include <thread>

namespace {

int g_counter = 0;

void Count() {
  for (int i = 0; i < 1000; ++i) g_counter = g_counter + 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::thread first(Count);
  std::thread second(Count);
  first.join();
  second.join();
  return g_counter > 0 ? 0 : 1;
}
