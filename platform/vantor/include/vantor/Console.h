#pragma once

// Keys typed on the controlling terminal.
class Console {
 public:
  virtual ~Console() = default;
  // The code of a waiting key (27 for a lone Escape), 0 when none; never blocks.
  virtual int ReadKey() = 0;
};

Console* get_console();
void release_console_instance(Console* console);
