// The request interface: one handler per code, dispatched from the default queue.
//
// Input and output share one system buffer, so every handler takes its input
// fields into locals before it clears or fills the output.
#include "MorduIO.h"

namespace {

// Relative wait of 100 ms in 100 ns units.
constexpr LONGLONG kPortTestWait = -1000000;

// The framework refuses a buffer shorter than size, so after success a handler may read size bytes
// without a check of its own.
NTSTATUS InputBuffer(WDFREQUEST request, size_t size, const UCHAR** buffer) {
  PVOID raw = NULL;
  NTSTATUS status = WdfRequestRetrieveInputBuffer(request, size, &raw, NULL);
  *buffer = (const UCHAR*)raw;
  return status;
}

NTSTATUS OutputBuffer(WDFREQUEST request, size_t size, UCHAR** buffer) {
  PVOID raw = NULL;
  NTSTATUS status = WdfRequestRetrieveOutputBuffer(request, size, &raw, NULL);
  *buffer = (UCHAR*)raw;
  return status;
}

// A port is a number in the I/O space, not an address. The cast only fits it to the parameter type
// of the port routines; the pointer must not be dereferenced.
PUCHAR BytePort(USHORT port) { return (PUCHAR)(ULONG_PTR)port; }

// Puts the thread to sleep, which is allowed only at APC_LEVEL or below. The queue is sequential,
// so the next request waits as well.
VOID WaitForPort() {
  LARGE_INTEGER interval;
  interval.QuadPart = kPortTestWait;
  KeDelayExecutionThread(KernelMode, FALSE, &interval);
}

// The codes whose reply is the whole output buffer; the others write nothing back.
BOOLEAN WritesOutput(ULONG code) {
  // A new code that replies must be listed here too, or its request completes with a count of 0
  // and the filled buffer is not copied back to the caller.
  switch (code) {
    case IOCTL_MORDUIO_READ_PORT_BYTE:
    case IOCTL_MORDUIO_READ_PORT_WORD:
    case IOCTL_MORDUIO_READ_PORT_DWORD:
    case IOCTL_MORDUIO_GET_PCI_COUNT:
    case IOCTL_MORDUIO_GET_PCI_LIST:
    case IOCTL_MORDUIO_READ_PCI_CONFIG:
    case IOCTL_MORDUIO_READ_PHYSICAL:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Handlers only return a status; the request is completed here, once, at the end. A handler that
// completed it itself would have it completed twice.
VOID EvtIoDeviceControl(WDFQUEUE queue, WDFREQUEST request, size_t output_length,
                        size_t input_length, ULONG code) {
  MORDUIO_QUEUE_CONTEXT* context = GetQueueContext(queue);
  NTSTATUS status;
  if (context == NULL) {
    status = STATUS_INTERNAL_ERROR;
  } else {
    // The access width is fixed by the code, not read from the input, so the port handlers see
    // only 1, 2 or 4.
    switch (code) {
      case IOCTL_MORDUIO_READ_PORT_BYTE:
        status = ReadPort(request, output_length, input_length, 1);
        break;
      case IOCTL_MORDUIO_READ_PORT_WORD:
        status = ReadPort(request, output_length, input_length, 2);
        break;
      case IOCTL_MORDUIO_READ_PORT_DWORD:
        status = ReadPort(request, output_length, input_length, 4);
        break;
      case IOCTL_MORDUIO_WRITE_PORT_BYTE:
        status = WritePort(request, output_length, input_length, 1);
        break;
      case IOCTL_MORDUIO_WRITE_PORT_WORD:
        status = WritePort(request, output_length, input_length, 2);
        break;
      case IOCTL_MORDUIO_WRITE_PORT_DWORD:
        status = WritePort(request, output_length, input_length, 4);
        break;
      case IOCTL_MORDUIO_GET_PCI_COUNT:
        status = GetPciCount(context, request, output_length);
        break;
      case IOCTL_MORDUIO_GET_PCI_LIST:
        status = GetPciList(context, request, output_length);
        break;
      case IOCTL_MORDUIO_READ_PCI_CONFIG:
        status = ReadPciConfig(context, request, output_length, input_length);
        break;
      case IOCTL_MORDUIO_READ_PHYSICAL:
        status = ReadPhysical(request, output_length, input_length);
        break;
      case IOCTL_MORDUIO_TEST_PORT_BYTE:
        status = TestPortByte(request, input_length);
        break;
      case IOCTL_MORDUIO_TEST_PORT_PAIR:
        status = TestPortPair(request, input_length);
        break;
      default:
        status = STATUS_NOT_IMPLEMENTED;
        break;
    }
  }
  // A failed request carries no data, so a partly filled output, such as a list cut short by a
  // descriptor error, does not reach the caller.
  if (status < 0) {
    WdfRequestComplete(request, status);
  } else {
    // The byte count is what the handler wrote: the exact reply of a read
    // code, nothing for the codes that only take input.
    WdfRequestCompleteWithInformation(request, status, WritesOutput(code) ? output_length : 0);
  }
}

// The reply is 32 bits for each width, a narrower value being zero-extended: a byte read of 0x5A
// is stored as 0x0000005A. The input has the same size as for a write, though only its first two
// bytes are used.
NTSTATUS ReadPort(WDFREQUEST request, size_t output_length, size_t input_length, ULONG width) {
  if (input_length != MORDUIO_PORT_INPUT_SIZE || output_length != MORDUIO_PORT_OUTPUT_SIZE) {
    return STATUS_INVALID_PARAMETER;
  }
  const UCHAR* input = NULL;
  NTSTATUS status = InputBuffer(request, MORDUIO_PORT_INPUT_SIZE, &input);
  if (!NT_SUCCESS(status)) return status;
  UCHAR* output = NULL;
  status = OutputBuffer(request, MORDUIO_PORT_OUTPUT_SIZE, &output);
  if (!NT_SUCCESS(status)) return status;
  USHORT port = LoadU16(input);
  ULONG value = 0;
  if (width == 1) {
    value = READ_PORT_UCHAR(BytePort(port));
  } else if (width == 2) {
    value = READ_PORT_USHORT((PUSHORT)(ULONG_PTR)port);
  } else {
    value = READ_PORT_ULONG((PULONG)(ULONG_PTR)port);
  }
  StoreU32(output, value);
  return STATUS_SUCCESS;
}

NTSTATUS WritePort(WDFREQUEST request, size_t output_length, size_t input_length, ULONG width) {
  UNREFERENCED_PARAMETER(output_length);  // any output length: nothing is written back
  if (input_length != MORDUIO_PORT_INPUT_SIZE) return STATUS_INVALID_PARAMETER;
  const UCHAR* input = NULL;
  NTSTATUS status = InputBuffer(request, MORDUIO_PORT_INPUT_SIZE, &input);
  if (!NT_SUCCESS(status)) return status;
  USHORT port = LoadU16(input);
  if (width == 1) {
    // The value follows the two port bytes, so a dword write takes input bytes 2 to 5; the
    // narrower writes take the first one or two of these and ignore the rest.
    WRITE_PORT_UCHAR(BytePort(port), input[2]);
  } else if (width == 2) {
    WRITE_PORT_USHORT((PUSHORT)(ULONG_PTR)port, LoadU16(input + 2));
  } else {
    WRITE_PORT_ULONG((PULONG)(ULONG_PTR)port, LoadU32(input + 2));
  }
  return STATUS_SUCCESS;
}

// Callers need this number first, because GetPciList accepts only a buffer of exactly this many
// records.
NTSTATUS GetPciCount(MORDUIO_QUEUE_CONTEXT* context, WDFREQUEST request, size_t output_length) {
  if (output_length != MORDUIO_COUNT_OUTPUT_SIZE) return STATUS_INVALID_PARAMETER;
  UCHAR* output = NULL;
  NTSTATUS status = OutputBuffer(request, MORDUIO_COUNT_OUTPUT_SIZE, &output);
  if (!NT_SUCCESS(status)) return status;
  StoreU32(output, 0);
  StoreU32(output, WdfCollectionGetCount(context->functions));
  return STATUS_SUCCESS;
}

NTSTATUS GetPciList(MORDUIO_QUEUE_CONTEXT* context, WDFREQUEST request, size_t output_length) {
  ULONG count = WdfCollectionGetCount(context->functions);
  size_t needed = (size_t)count * MORDUIO_PCI_LIST_RECORD_SIZE;
  if (output_length != needed) return STATUS_INVALID_PARAMETER;
  if (count == 0) return STATUS_SUCCESS;  // an empty list is an empty reply, not a buffer to fetch
  UCHAR* output = NULL;
  NTSTATUS status = OutputBuffer(request, needed, &output);
  if (!NT_SUCCESS(status)) return status;
  // The loop leaves bytes 3 to 10 of each record unset. Clearing gives them a fixed value and
  // keeps old contents of the shared buffer out of the reply.
  RtlZeroMemory(output, needed);
  for (ULONG i = 0; i < count; ++i) {
    WDFMEMORY item_memory = (WDFMEMORY)WdfCollectionGetItem(context->functions, i);
    PVOID item = item_memory != NULL ? WdfMemoryGetBuffer(item_memory, NULL) : NULL;
    PCI_FUNCTION_DESCRIPTOR descriptor;
    // The item is passed on even when it is null, so get_descriptor has to cope with that. One
    // failure ends the whole list.
    status = context->get_descriptor(item, &descriptor);
    if (!NT_SUCCESS(status)) return status;
    UCHAR* record = output + (size_t)i * MORDUIO_PCI_LIST_RECORD_SIZE;
    record[0] = descriptor.bus;
    record[1] = descriptor.device;
    record[2] = descriptor.function;
    StoreU16(record + 11, descriptor.vendor_id);
    StoreU16(record + 13, descriptor.device_id);
    record[15] = descriptor.base_class;
    record[16] = descriptor.subclass;
    record[17] = descriptor.prog_if;
    record[18] = descriptor.header_type;
    record[19] = descriptor.capability_pointer_offset;
    record[20] = descriptor.is_bridge;
    record[21] = descriptor.is_device;
    record[22] = descriptor.is_pci_bridge;
    record[23] = descriptor.is_cardbus_bridge;
  }
  return STATUS_SUCCESS;
}

// Searches the list made at load time for the bus, device and function asked for, and reads
// through the matching item. A function that is not in the list is therefore not read but answered
// with STATUS_NOT_FOUND, as is any request while the list is empty.
NTSTATUS ReadPciConfig(MORDUIO_QUEUE_CONTEXT* context, WDFREQUEST request, size_t output_length,
                       size_t input_length) {
  if (input_length != MORDUIO_PCI_CONFIG_INPUT_SIZE ||
      output_length != MORDUIO_PCI_CONFIG_OUTPUT_SIZE) {
    return STATUS_INVALID_PARAMETER;
  }
  const UCHAR* input = NULL;
  NTSTATUS status = InputBuffer(request, MORDUIO_PCI_CONFIG_INPUT_SIZE, &input);
  if (!NT_SUCCESS(status)) return status;
  UCHAR* output = NULL;
  status = OutputBuffer(request, MORDUIO_PCI_CONFIG_OUTPUT_SIZE, &output);
  if (!NT_SUCCESS(status)) return status;
  UCHAR bus = input[0];
  UCHAR device = input[1];
  UCHAR function = input[2];
  ULONG dword_index = LoadU32(input + 3);
  RtlZeroMemory(output, MORDUIO_PCI_CONFIG_OUTPUT_SIZE);

  ULONG count = WdfCollectionGetCount(context->functions);
  for (ULONG i = 0; i < count; ++i) {
    WDFMEMORY item_memory = (WDFMEMORY)WdfCollectionGetItem(context->functions, i);
    PVOID item = item_memory != NULL ? WdfMemoryGetBuffer(item_memory, NULL) : NULL;
    PCI_FUNCTION_DESCRIPTOR descriptor;
    status = context->get_descriptor(item, &descriptor);
    if (!NT_SUCCESS(status)) return status;
    if (descriptor.bus != bus || descriptor.device != device || descriptor.function != function)
      continue;
    ULONG value = 0;
    status = context->read_config_dword(item, dword_index, &value);
    // Reply layout: the status in bytes 0 to 3, the value in bytes 4 to 7.
    StoreU32(output, (ULONG)status);
    StoreU32(output + 4, NT_SUCCESS(status) ? value : 0);
    return status;
  }
  return STATUS_NOT_FOUND;
}

NTSTATUS ReadPhysical(WDFREQUEST request, size_t output_length, size_t input_length) {
  if (input_length != MORDUIO_PHYSICAL_INPUT_SIZE ||
      output_length != MORDUIO_PHYSICAL_OUTPUT_SIZE) {
    return STATUS_INVALID_PARAMETER;
  }
  const UCHAR* input = NULL;
  NTSTATUS status = InputBuffer(request, MORDUIO_PHYSICAL_INPUT_SIZE, &input);
  if (!NT_SUCCESS(status)) return status;
  ULONG64 base = LoadU64(input);
  ULONG offset = LoadU32(input + 8);
  ULONG length = LoadU32(input + 12);
  // The reply has room for 4 data bytes; a longer read or a wrapping address is refused before any
  // mapping.
  if (length > MORDUIO_PHYSICAL_MAX_LENGTH) return STATUS_INVALID_PARAMETER;
  ULONG64 address = base + offset;
  // An unsigned sum that wraps ends up below its start: base 0xFFFFFFFFFFFFF000 plus offset 0x2000
  // gives 0x1000 and is refused.
  if (address < base) return STATUS_INVALID_PARAMETER;
  // Checks the last byte, not the one after it, so a read may end exactly at the top: from
  // 0xFFFFFFFFFFFFFFFE, length 2 passes, while length 4 wraps to 1 and is refused. Length 0 is
  // left out because length - 1 would become 0xFFFFFFFF.
  if (length != 0 && address + (length - 1) < address) return STATUS_INVALID_PARAMETER;
  UCHAR* output = NULL;
  status = OutputBuffer(request, MORDUIO_PHYSICAL_OUTPUT_SIZE, &output);
  if (!NT_SUCCESS(status)) return status;
  RtlZeroMemory(output, MORDUIO_PHYSICAL_OUTPUT_SIZE);
  // The data starts at byte 4, behind the status. Data bytes that the read does not fill keep the
  // zero from the clearing above.
  status = ReadPhysicalMemory(address, length, output + 4);
  StoreU32(output, (ULONG)status);
  return status;
}

// Checks that a port holds what is written to it: save, write, wait, read back, compare, restore.
// The port really changes for the length of the wait, and a mismatch is reported as
// STATUS_INTERNAL_ERROR.
NTSTATUS TestPortByte(WDFREQUEST request, size_t input_length) {
  if (input_length != MORDUIO_PORT_INPUT_SIZE) return STATUS_INVALID_PARAMETER;
  const UCHAR* input = NULL;
  NTSTATUS status = InputBuffer(request, MORDUIO_PORT_INPUT_SIZE, &input);
  if (!NT_SUCCESS(status)) return status;
  USHORT port = LoadU16(input);
  ULONG test_value = LoadU32(input + 2);

  UCHAR saved = READ_PORT_UCHAR(BytePort(port));
  // Only the low byte goes out: 0x1A5 writes 0xA5, and reading back 0xA5 still counts as a
  // mismatch.
  WRITE_PORT_UCHAR(BytePort(port), (UCHAR)test_value);
  WaitForPort();
  UCHAR read = READ_PORT_UCHAR(BytePort(port));
  // The whole 32-bit value is compared, so only values 0 to 255 can pass.
  status = (ULONG)read == test_value ? STATUS_SUCCESS : STATUS_INTERNAL_ERROR;
  // No path returns between the save and this line, so the old byte is written back after a
  // mismatch too.
  WRITE_PORT_UCHAR(BytePort(port), saved);
  return status;
}

// Like TestPortByte, but with two accesses in a row to the same port, which suits a port that
// passes two bytes in turn. Both bytes read back must equal the test value.
NTSTATUS TestPortPair(WDFREQUEST request, size_t input_length) {
  if (input_length != MORDUIO_PORT_INPUT_SIZE) return STATUS_INVALID_PARAMETER;
  const UCHAR* input = NULL;
  NTSTATUS status = InputBuffer(request, MORDUIO_PORT_INPUT_SIZE, &input);
  if (!NT_SUCCESS(status)) return status;
  USHORT port = LoadU16(input);
  ULONG test_value = LoadU32(input + 2);

  UCHAR saved1 = READ_PORT_UCHAR(BytePort(port));
  UCHAR saved2 = READ_PORT_UCHAR(BytePort(port));
  WRITE_PORT_UCHAR(BytePort(port), (UCHAR)test_value);
  WRITE_PORT_UCHAR(BytePort(port), (UCHAR)test_value);
  WaitForPort();
  UCHAR read1 = READ_PORT_UCHAR(BytePort(port));
  UCHAR read2 = READ_PORT_UCHAR(BytePort(port));
  status = ((ULONG)read1 == test_value && (ULONG)read2 == test_value) ? STATUS_SUCCESS
                                                                      : STATUS_INTERNAL_ERROR;
  // Written back in the order they were read; swapping the two would exchange the bytes on a port
  // that takes them in turn.
  WRITE_PORT_UCHAR(BytePort(port), saved1);
  WRITE_PORT_UCHAR(BytePort(port), saved2);
  return status;
}
