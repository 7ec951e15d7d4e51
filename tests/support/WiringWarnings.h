#pragma once

namespace harvel_test {

// Turns Qt's warnings about a connection or an invocation by name that found nothing ("No
// such signal", "No such slot", "QMetaObject::invokeMethod: No such method") into a failure
// of the running test, on whichever thread they come; every message still reaches the
// handler that was installed before. Such a call builds whatever the names say, so without
// this a renamed slot would only leave a line in the test's output.
void FailOnWiringWarnings();

}  // namespace harvel_test
