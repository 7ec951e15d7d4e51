/*
 * Treats the process as privileged when its effective user id is 0.
 */
#include "PosixUserAccount.h"

#include <unistd.h>

bool PosixUserAccount::HasPrivileges() { return geteuid() == 0; }

UserAccount* CreatUserAccountInstance() { return new PosixUserAccount; }

void ReleaseUserAccountInstance(UserAccount* account) { delete account; }
