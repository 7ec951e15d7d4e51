// Kernel types and calls available to drivers built on the stand-in framework.
// Drivers include only the headers of this folder (Kernel.h, Framework.h,
// AuxKlib.h); nothing here pulls in the C or C++ standard library, so driver
// sources stay in the kernel subset of C++ (no exceptions, RTTI or std).
#ifndef KMDF_KERNEL_H
#define KMDF_KERNEL_H

#ifndef NULL
// The compiler's built-in null constant, which needs no standard header and is as wide as a
// pointer.
#define NULL __null
#endif

#define EXTERN_C extern "C"

typedef void VOID;
typedef void* PVOID;
typedef unsigned char UCHAR;
typedef UCHAR* PUCHAR;
typedef unsigned char BOOLEAN;
typedef unsigned short USHORT;
typedef USHORT* PUSHORT;
typedef unsigned int ULONG;  // 32 bits, as the kernel's ULONG
typedef ULONG* PULONG;
typedef int LONG;
// Signed on purpose: error and warning codes have the top bit set and so are negative, which is
// what NT_SUCCESS tests.
typedef LONG NTSTATUS;
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
typedef ULONGLONG ULONG64;
// As wide as a pointer only where unsigned long is; the assertion below stops the build on a
// platform where it is not.
typedef unsigned long ULONG_PTR;
typedef ULONG_PTR SIZE_T;
// Uses the compiler's own type, so it agrees with the standard headers' size_t if a source
// includes both.
typedef __SIZE_TYPE__ size_t;
typedef char CHAR;
// The width of wchar_t depends on the platform, so convert between characters and bytes with
// sizeof(WCHAR), not with a fixed 2.
typedef wchar_t WCHAR;
typedef WCHAR* PWCH;
typedef const WCHAR* PCWSTR;
typedef char KPROCESSOR_MODE;

static_assert(sizeof(ULONG) == 4, "ULONG is 32 bits");
static_assert(sizeof(ULONG64) == 8, "ULONG64 is 64 bits");
static_assert(sizeof(ULONG_PTR) == sizeof(void*), "ULONG_PTR holds a pointer");

#define TRUE 1
#define FALSE 0

// Both views share the same 8 bytes. On a little-endian machine a QuadPart of 0x100000002 reads as
// LowPart 2 and HighPart 1.
typedef union _LARGE_INTEGER {
  struct {
    ULONG LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef LARGE_INTEGER PHYSICAL_ADDRESS;

// Lengths count bytes, not characters. With a 4-byte WCHAR, DECLARE_CONST_UNICODE_STRING over
// L"AB" gives Length 8 and MaximumLength 12, the latter including the terminator. Code reading
// Buffer must go by Length, since a terminator is not guaranteed.
typedef struct _UNICODE_STRING {
  USHORT Length;         // bytes, without a terminator
  USHORT MaximumLength;  // bytes
  PWCH Buffer;
} UNICODE_STRING, *PUNICODE_STRING;
typedef const UNICODE_STRING* PCUNICODE_STRING;

// A constant counted string over a wide literal.
#define DECLARE_CONST_UNICODE_STRING(name, text)                                             \
  const UNICODE_STRING name = {(USHORT)(sizeof(text) - sizeof(WCHAR)), (USHORT)sizeof(text), \
                               (PWCH)(text)}

// Status values (severity in bits 31-30: 3 error, 2 warning, 0/1 success).
#define NT_SUCCESS(s) (((NTSTATUS)(s)) >= 0)
// The cast to unsigned keeps the shift from copying the sign bit. 0xC0000022 gives 3 and is an
// error; 0x80000005 gives 2, a warning, which fails both this test and NT_SUCCESS.
#define NT_ERROR(s) ((((ULONG)(s)) >> 30) == 3)
#define STATUS_SUCCESS ((NTSTATUS)0x00000000)
// Positive, so NT_SUCCESS accepts it although the operation has not finished.
#define STATUS_PENDING ((NTSTATUS)0x00000103)
#define STATUS_UNSUCCESSFUL ((NTSTATUS)0xC0000001)
#define STATUS_NOT_IMPLEMENTED ((NTSTATUS)0xC0000002)
#define STATUS_INVALID_HANDLE ((NTSTATUS)0xC0000008)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000D)
#define STATUS_INVALID_DEVICE_REQUEST ((NTSTATUS)0xC0000010)
#define STATUS_ACCESS_DENIED ((NTSTATUS)0xC0000022)
#define STATUS_BUFFER_TOO_SMALL ((NTSTATUS)0xC0000023)
#define STATUS_OBJECT_NAME_INVALID ((NTSTATUS)0xC0000033)
#define STATUS_OBJECT_NAME_NOT_FOUND ((NTSTATUS)0xC0000034)
#define STATUS_OBJECT_NAME_COLLISION ((NTSTATUS)0xC0000035)
#define STATUS_INSUFFICIENT_RESOURCES ((NTSTATUS)0xC000009A)
#define STATUS_NOT_SUPPORTED ((NTSTATUS)0xC00000BB)
#define STATUS_INTERNAL_ERROR ((NTSTATUS)0xC00000E5)
#define STATUS_DEVICE_NOT_READY ((NTSTATUS)0xC00000A3)
#define STATUS_NOT_FOUND ((NTSTATUS)0xC0000225)
#define STATUS_INVALID_SECURITY_DESCR ((NTSTATUS)0xC0000079)

// I/O control codes.
#define METHOD_BUFFERED 0
#define METHOD_IN_DIRECT 1
#define METHOD_OUT_DIRECT 2
#define METHOD_NEITHER 3
#define FILE_ANY_ACCESS 0
// Packs the method into bits 0-1, the function from bit 2, the access from bit 14 and the device
// type from bit 16. Device 0x22, function 0x800, buffered, any access gives 0x220000 + 0x2000 =
// 0x222000. Nothing is masked, so a function above 0xFFF would run into the access bits.
#define CTL_CODE(device_type, function, method, access)                                \
  (((ULONG)(device_type) << 16) | ((ULONG)(access) << 14) | ((ULONG)(function) << 2) | \
   (ULONG)(method))

typedef struct _DRIVER_OBJECT DRIVER_OBJECT, *PDRIVER_OBJECT;
typedef NTSTATUS DRIVER_INITIALIZE(PDRIVER_OBJECT driver_object, PUNICODE_STRING registry_path);

typedef enum _POOL_TYPE { NonPagedPool = 0, PagedPool = 1, NonPagedPoolNx = 512 } POOL_TYPE;

typedef enum _MEMORY_CACHING_TYPE {
  MmNonCached = 0,
  MmCached = 1,
  MmWriteCombined = 2
} MEMORY_CACHING_TYPE;

#define KernelMode ((KPROCESSOR_MODE)0)
#define UserMode ((KPROCESSOR_MODE)1)

typedef struct _OSVERSIONINFOW {
  ULONG dwOSVersionInfoSize;
  ULONG dwMajorVersion;
  ULONG dwMinorVersion;
  ULONG dwBuildNumber;
  ULONG dwPlatformId;
  WCHAR szCSDVersion[128];
} RTL_OSVERSIONINFOW, *PRTL_OSVERSIONINFOW;

// The caller sets dwOSVersionInfoSize to the structure's size before the call.
EXTERN_C NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW version_information);
EXTERN_C VOID RtlZeroMemory(PVOID destination, SIZE_T length);
// The two ranges must not overlap.
EXTERN_C VOID RtlCopyMemory(PVOID destination, const VOID* source, SIZE_T length);
EXTERN_C VOID RtlFillMemory(PVOID destination, SIZE_T length, UCHAR fill);

// Answers null on failure, so test the result before use. Each successful mapping needs a matching
// MmUnmapIoSpace with the same byte count, and one left over is reported as a leak at unload.
EXTERN_C PVOID MmMapIoSpace(PHYSICAL_ADDRESS physical_address, SIZE_T number_of_bytes,
                            MEMORY_CACHING_TYPE cache_type);
EXTERN_C VOID MmUnmapIoSpace(PVOID base_address, SIZE_T number_of_bytes);

// The interval is in units of 100 nanoseconds, and a negative value is relative to now: -10000
// waits 1 millisecond.
EXTERN_C NTSTATUS KeDelayExecutionThread(KPROCESSOR_MODE wait_mode, BOOLEAN alertable,
                                         PLARGE_INTEGER interval);

// Port I/O: the port number travels as a pointer value, as on the kernel.
EXTERN_C UCHAR READ_PORT_UCHAR(PUCHAR port);
// Compute the port number before casting it: adding 1 to a PUSHORT moves two ports, and to a
// PULONG four.
EXTERN_C USHORT READ_PORT_USHORT(PUSHORT port);
EXTERN_C ULONG READ_PORT_ULONG(PULONG port);
EXTERN_C VOID WRITE_PORT_UCHAR(PUCHAR port, UCHAR value);
EXTERN_C VOID WRITE_PORT_USHORT(PUSHORT port, USHORT value);
EXTERN_C VOID WRITE_PORT_ULONG(PULONG port, ULONG value);

#define UNREFERENCED_PARAMETER(p) ((void)(p))

#endif  // KMDF_KERNEL_H
