/*
 * Declares the account object that answers whether the process has privileges.
 */
#pragma once
#include "vantor/UserAccount.h"

class PosixUserAccount : public UserAccount {
 public:
  bool HasPrivileges() override;
};
