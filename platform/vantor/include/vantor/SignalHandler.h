#pragma once

typedef void (*ConsoleBreakHandler)();

// The console break (SIGINT, SIGQUIT). The callback runs on a thread of its own, once per
// signal, one call after the other. A break while no callback is registered ends the
// program as the signal does by default (terminal modes restored first). A forked child gets
// its breaks so once it registers a callback or a system event; until then they act on it as
// on any process.
class SignalHandler {
 public:
  virtual ~SignalHandler() = default;
  // Replaces the callback. Returns 0.
  virtual int Register(ConsoleBreakHandler handler) = 0;
  // Drops the callback (a call already running goes on). Returns 0.
  virtual int Unregister() = 0;
};

SignalHandler* get_signal_handler();
