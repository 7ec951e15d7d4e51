#pragma once

#include <QString>
#include <QtGlobal>

#include "core/KavriGuiExport.h"

class Kavri;
class QTranslator;

// What the start-up checks found: the first check that failed, with its message box texts.
struct KAVRI_GUI_EXPORT StartupRefusal {
  bool failed = false;
  QString title;
  QString message;
};

// Aborts on a fatal message; every other message is dropped without output.
KAVRI_GUI_EXPORT void FatalMessageHandler(QtMsgType type, const QMessageLogContext& context,
                                          const QString& text);
// Registers "kavri.rcc" from the program folder, with its own resource paths.
KAVRI_GUI_EXPORT bool RegisterResourceFile();
// Takes the suite's single-instance lock, which stays held for the life of the process.
KAVRI_GUI_EXPORT bool IsFirstInstance();

// The four checks in their fixed order (resource file, language file, administrator
// rights, single instance); the first that fails decides the texts and the later ones are
// skipped. The main or the compiled-in translations end up installed in `translator`.
KAVRI_GUI_EXPORT StartupRefusal CheckStartup(QTranslator* translator);

// Everything main does once the application object exists: translator, language, font,
// the checks, then either the critical message box of a refused start or the interface;
// then the event loop. Returns the exit code: 1 for a refused start once its box is closed,
// otherwise the event loop's result.
KAVRI_GUI_EXPORT int RunKavri(Kavri* application);

// The program's end once the event loop has ended and the interface is down: returns
// `result` once no PDF printing runs. A PDF export closed while its page was read into the
// printer's document left that read (one step that cannot stop, most of a minute for the
// longest entries) to end on its own thread; when one still runs after half a second, the
// process ends here with `result`, as nothing else is left to do and the printing's file has
// no name, rather than take the application down under it.
KAVRI_GUI_EXPORT int EndKavri(int result);
