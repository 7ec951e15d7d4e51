// The kernel's auxiliary library: firmware-table query (systems of major version 6 and later).
#ifndef KMDF_AUX_KLIB_H
#define KMDF_AUX_KLIB_H

#include "Kernel.h"

EXTERN_C NTSTATUS AuxKlibInitialize(VOID);
// With a buffer too small (or none), answers STATUS_BUFFER_TOO_SMALL and the length needed.
EXTERN_C NTSTATUS AuxKlibGetSystemFirmwareTable(ULONG firmware_table_provider_signature,
                                                ULONG firmware_table_id,
                                                PVOID firmware_table_buffer, ULONG buffer_length,
                                                PULONG return_length);

#endif  // KMDF_AUX_KLIB_H
