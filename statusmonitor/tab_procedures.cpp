/*
 * Builds, on first use, the single table of network read and write procedures for each tab. The
 * status and properties tabs only read. The printer settings, re-transfer, curl, media and select
 * tabs both read and write. The only USB procedure is the IPsec mode read. Any slot not set here
 * keeps TabProcedures' default.
 */
#include "statusmonitor/net_condition.h"
#include "statusmonitor/ipsec_mode.h"
#include "statusmonitor/net_media.h"
#include "statusmonitor/net_property_read.h"
#include "statusmonitor/net_select.h"
#include "statusmonitor/net_status_read.h"
#include "statusmonitor/record_items.h"
#include "statusmonitor/settings_transfer.h"

namespace zk::statmon {

const TabProcedures& ProgramTabProcedures() {
  // The lambda runs once; later calls return the same table.
  static const TabProcedures procedures = [] {
    TabProcedures p;
    p.netRead[form::kStatusTab] = &NetStatusRead;
    p.netRead[form::kPropertiesTab] = &NetPropertyRead;
    p.netRead[form::kPrinterSettingsTab] = &NetConditionRead;
    p.netWrite[form::kPrinterSettingsTab] = &NetConditionWrite;
    p.netRead[form::kRetransferTab] = &NetRetransferRead;
    p.netWrite[form::kRetransferTab] = &NetRetransferWrite;
    p.netRead[form::kCurlTab] = &NetCurlRead;
    p.netWrite[form::kCurlTab] = &NetCurlWrite;
    p.netRead[form::kMediaTab] = &NetMediaRead;
    p.netWrite[form::kMediaTab] = &NetMediaWrite;
    p.netRead[form::kSelectTab] = &NetSelectRead;
    p.netWrite[form::kSelectTab] = &NetSelectWrite;
    p.usbIpsecModeRead = &IpsecModeRead;
    return p;
  }();
  return procedures;
}

}  // namespace zk::statmon
