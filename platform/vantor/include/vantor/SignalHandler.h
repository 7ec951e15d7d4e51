#pragma once

typedef void (*ConsoleBreakHandler)();

// The console break (SIGINT, SIGQUIT). The callback runs on a thread of its own.
class SignalHandler {
 public:
  virtual ~SignalHandler() = default;
  virtual int Register(ConsoleBreakHandler handler) = 0;
  virtual int Unregister() = 0;
};

SignalHandler* get_signal_handler();
