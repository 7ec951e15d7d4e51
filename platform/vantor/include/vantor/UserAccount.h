#pragma once

class UserAccount {
 public:
  virtual ~UserAccount() = default;
  // True when the process runs with administrator rights (effective user id 0).
  virtual bool HasPrivileges() = 0;
};

// The name is kept as the programs and plug-ins call it.
UserAccount* CreatUserAccountInstance();
void ReleaseUserAccountInstance(UserAccount* account);
