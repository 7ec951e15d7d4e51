// Request codes of the probe driver.
#ifndef TESTS_KMDF_PROBE_CODES_H
#define TESTS_KMDF_PROBE_CODES_H

#include "kmdf/Kernel.h"

#define PROBE_CODE(function) CTL_CODE(0x8000, function, METHOD_BUFFERED, FILE_ANY_ACCESS)
#define PROBE_IOCTL_REPORT_ALL \
  PROBE_CODE(0x900)  // completes with the whole output length, writing nothing
#define PROBE_IOCTL_COMPLETE_TWICE PROBE_CODE(0x901)
#define PROBE_IOCTL_OVERREPORT PROBE_CODE(0x902)         // fills the output, reports 8 bytes more
#define PROBE_IOCTL_ERROR_AFTER_WRITE PROBE_CODE(0x903)  // fills the output, then fails
#define PROBE_IOCTL_RETRIEVE \
  PROBE_CODE(0x904)  // retrieves the buffers with the minimums in the input
#define PROBE_IOCTL_NO_COMPLETE PROBE_CODE(0x905)
#define PROBE_IOCTL_LEAK_MAPPING PROBE_CODE(0x906)
#define PROBE_IOCTL_LEAK_DEVICE_INIT PROBE_CODE(0x907)
#define PROBE_IOCTL_PARENTED \
  PROBE_CODE(0x908)  // reply: items held before and after the parent's deletion
#define PROBE_IOCTL_WRONG_CONTEXT PROBE_CODE(0x909)
#define PROBE_IOCTL_STALE_HANDLE PROBE_CODE(0x90A)
#define PROBE_IOCTL_LOOKASIDE PROBE_CODE(0x90B)  // reply: the size of a lookaside buffer
#define PROBE_IOCTL_NEITHER CTL_CODE(0x8000, 0x90C, METHOD_NEITHER, FILE_ANY_ACCESS)

#endif  // TESTS_KMDF_PROBE_CODES_H
