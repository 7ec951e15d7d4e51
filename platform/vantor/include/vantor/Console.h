#pragma once

// Keys typed on the controlling terminal (/dev/tty), read only while the process is in the
// terminal's foreground process group. The first console switches the terminal to
// key-at-a-time input without echo (Ctrl+C and output processing unchanged); the process
// restores it once, at its end, on exit() or on an ending signal, however many consoles
// exist. Without a terminal no key ever arrives.
class Console {
 public:
  virtual ~Console() = default;
  // The code of a waiting key (27 for a lone Escape), 0 when none; never blocks. Key
  // sequences that start with Escape (arrows, function keys) are dropped whole.
  virtual int ReadKey() = 0;
};

Console* get_console();
void release_console_instance(Console* console);
