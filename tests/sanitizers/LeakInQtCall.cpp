// Leaks one object from a function that Qt's event loop calls. The address build's rules on
// Qt's libraries must leave this leak reported: only what Qt itself allocates is theirs.
#include <QCoreApplication>
#include <QTimer>

namespace {

struct Record {
  char bytes[64];
};

Record* volatile g_last = nullptr;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTimer::singleShot(0, &application, [&application] {
    g_last = new Record();
    g_last = nullptr;
    application.quit();
  });
  return application.exec();
}
