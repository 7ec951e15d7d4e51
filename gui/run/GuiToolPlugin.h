#pragma once

class KavriController;
class KavriScreen;

// The contract of a tool's GUI plug-in: a library "<tool in lower case>_gui.so" in the
// program folder with two plain exported functions, and an optional resource file
// "<tool in lower case>_gui.rcc" beside it holding the translations of context
// "<TOOL>_GUI".
extern "C" {
// The tool's screen, built on the controller, or null. The screen belongs to the plug-in.
typedef KavriScreen* (*GetScreenFunction)(KavriController* controller);
// Disposes of the screen that get_screen returned.
typedef void (*ReleaseToolScreenFunction)(KavriScreen* screen);
}

namespace GuiToolPlugin {

inline const char* const GET_SCREEN_SYMBOL = "get_screen";
inline const char* const RELEASE_SCREEN_SYMBOL = "ReleaseToolScreen";
// Put after the lower-case tool name in the library and resource file names.
inline const char* const FILE_SUFFIX = "_gui";
inline const char* const LIBRARY_EXTENSION = ".so";
// Put after the tool name for its translator and translation context.
inline const char* const TRANSLATION_SUFFIX = "_GUI";

}  // namespace GuiToolPlugin
