#include "statusmonitor/net_property_read.h"
#include "statusmonitor/net_status_read.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

const TabProcedures& ProgramTabProcedures() {
  static const TabProcedures procedures = [] {
    TabProcedures p;
    p.netRead[form::kStatusTab] = &NetStatusRead;
    p.netRead[form::kPropertiesTab] = &NetPropertyRead;
    return p;
  }();
  return procedures;
}

}  // namespace zk::statmon
