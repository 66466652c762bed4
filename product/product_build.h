// The names each product build fixes: those shown to users and those the
// deliverables use for their files, spooler registrations, services, pipes,
// message servers, registry keys and outside libraries. Code takes these
// names only from here, through CurrentBuild().
//
// Text: UTF-16 (WCHAR is char16_t) for names that Windows code uses as text;
// std::string_view only for names used as ANSI text, all of them ASCII.
// File names stand without their extension unless a field says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zk::product {

enum class Language : unsigned char { kJapanese, kEnglish };

// Names shown to users.
struct ShownNames {
  std::u16string_view model;
  std::u16string_view resellerModel;
  std::u16string_view driverTitle;           // driver version page, profile key "printer"
  std::u16string_view portUiTitle;           // port user interfaces' version page
  std::u16string_view optionUiCaption;       // the listener's question dialogs
  std::u16string_view statusMonitorCaption;  // every title, message box and the icon tip
};

// The language of each deliverable's messages. The installer is not here: it
// picks English, Japanese or Chinese by the user-interface language at run time.
struct MessageLanguages {
  Language portMonitors;
  Language statusMonitor;
  Language driverUi;
  Language portUi;
  Language optionUi;
  Language setupWizardX64;
  Language setupWizardX86;
};

// The names of one port monitor (TCP/IP or USB).
struct PortMonitorNames {
  // Spooler registration, key under the spooler's Monitors key, Xcv monitor
  // handle, and caption of the monitor's port user interface.
  std::u16string_view monitorName;
  std::u16string_view portDescription;  // printer-port type description
  std::u16string_view tempFilePrefix;   // job files <temp><prefix>001A.TMP
  // Message server to which the monitor sends its questions; a listener of the
  // same build registers under it.
  std::u16string_view optionUiServer;
};

// The port-monitor runtime and its outside manager service.
struct RuntimeNames {
  std::u16string_view serviceName;         // also the Run value name and the default product key
  std::u16string_view registrationPipe;    // served as \\.\pipe\<name>
  std::u16string_view serviceDisplayName;
  std::u16string_view initMutex;           // one-time initialisation
  std::u16string_view kitName;             // kit key Software\<kit> under HKEY_LOCAL_MACHINE
  std::u16string_view printerDataKey;      // default printer-data key of the printer manager
};

// Settings of the USB port manager (an ANSI library).
struct UsbPortManagerNames {
  std::string_view windowClass;           // its message-only window
  std::string_view deviceInterfaceClass;  // GUID of the device-interface notifications
};

// Every file name, of deliverables and of what they load, start or read.
struct FileNames {
  // Printer access libraries.
  std::u16string_view networkLibraryX64;
  std::u16string_view networkLibraryX86;
  std::u16string_view usbLibraryX64;
  std::u16string_view usbLibraryX86;
  std::u16string_view usbPortManagerX64;
  std::u16string_view usbPortManagerX86;
  std::u16string_view certificateConverter;  // x86 only

  // Driver halves.
  std::u16string_view graphicsDriver;
  std::u16string_view driverUi;

  // Port-monitor runtime: the deliverable's two builds and the builds that the
  // USB monitor and the option-UI listener link.
  std::u16string_view runtimeX64;
  std::u16string_view runtimeX86;
  std::u16string_view usbMonitorRuntime;
  std::u16string_view optionUiRuntime;

  // Port monitors and their user interfaces. A monitor's "MonitorUI" answer is
  // its user interface's name followed by ".dll".
  std::u16string_view tcpIpMonitor;
  std::u16string_view usbMonitor;
  std::u16string_view tcpIpMonitorUi;
  std::u16string_view usbMonitorUi;
  std::u16string_view optionUiListener;

  // Programs and set-up.
  std::u16string_view statusMonitor;
  std::u16string_view setupWizardX64;
  std::u16string_view setupWizardX86;
  std::u16string_view installer;

  // Outside programs and libraries started or loaded by name. The manager
  // program is started as <runtime folder><name>.EXE.
  std::u16string_view managerProgramX64;
  std::u16string_view managerProgramX86;
  std::u16string_view tcpIpUserHook;       // entry "UserPort"
  std::u16string_view tcpIpContactlessIc;  // entry "Encode"
  std::u16string_view tcpIpContactIc;      // entry "Encode"
  std::u16string_view usbUserHook;
  std::u16string_view usbContactlessIc;
  std::u16string_view usbContactIc;
  std::u16string_view setupSupportX64;
  std::u16string_view setupSupportX86;
  // Named only by ANSI code. The x64 device layer of this product's port
  // manager is left open and has no field.
  std::string_view usbDeviceLayerX86;
  std::string_view certificateProgram;  // OpenSSL's command-line program
  std::string_view colourAdvisor;

  // Data files, with their extension.
  std::u16string_view helpFile;             // driver help
  std::u16string_view securityPatternFile;  // graphics driver's security plane
  std::u16string_view setupInfoFile;        // setup wizard, both builds
};

// Where the certificate converter finds its outside program: by an absolute
// host path, never by a program search. The sysroot may name another in a
// REG_SZ value called as the program (files.certificateProgram) under `key`
// of HKEY_LOCAL_MACHINE; without that value the default holds.
struct CertificateProgramSetting {
  std::u16string_view key;
  std::string_view defaultPath;  // the Debian package's program
};

// The port monitors' settings that are not names.
struct PortMonitorSettings {
  // A printer whose 8-byte identity equals this value is refused as not
  // found (an identity never written reads as all ones).
  std::array<std::uint8_t, 8> refusedIdentity{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

struct ProductBuild {
  ShownNames shown;
  PortMonitorNames tcpIp;
  PortMonitorNames usb;
  RuntimeNames runtime;
  UsbPortManagerNames usbPortManager;
  FileNames files;
  CertificateProgramSetting certificateProgram;
  MessageLanguages languages;
  PortMonitorSettings monitorSettings;
};

// The maker's build.
inline constexpr ProductBuild kMakerBuild{
    .shown =
        {
            .model = u"ZK-710",
            // The name the reseller's builds show where the maker's show
            // "ZK-710" ("Sarnel Card Printer", "Sarnel USB Port Monitor Manager").
            .resellerModel = u"Sarnel",
            .driverTitle = u"ZK-710 Card Printer Driver",
            .portUiTitle = u"ZK-710  Card Printer  Port Monitor",
            // Given only for the listener deliverable, which is the reseller's build.
            .optionUiCaption = u"Sarnel Card Printer",
            .statusMonitorCaption = u"ZK-710ステータスモニタ",
        },
    .tcpIp =
        {
            .monitorName = u"ZK-710N Port",
            .portDescription = u"ZK Printer Port for TCP/IP",
            .tempFilePrefix = u"TKW10PM_",
            .optionUiServer = u"Tavrin_ZK-710N",
        },
    .usb =
        {
            .monitorName = u"ZK-710U Port",
            .portDescription = u"ZK Printer Port for USB",
            .tempFilePrefix = u"TKW09PM_",
            .optionUiServer = u"Tavrin_ZK-710U",
        },
    // Those of the runtime's TCP/IP builds; the USB monitor's runtime build
    // has no names of its own.
    .runtime =
        {
            .serviceName = u"ZK-710NPMM",
            .registrationPipe = u"ZK-710NPMMOptUIPipe",
            .serviceDisplayName = u"ZK-710 TCP/IP Port Monitor Manager",
            .initMutex = u"QlouSetupDllInit",
            .kitName = u"Vaskor Systems",
            .printerDataKey = u"VaskorOptionUI",
        },
    .usbPortManager =
        {
            .windowClass = "CheckDeviceRemove710",
            .deviceInterfaceClass = "{D9EA3ED4-A358-4936-ADD4-901CFF9C7D00}",
        },
    .files =
        {
            .networkLibraryX64 = u"GMN09CT64",
            .networkLibraryX86 = u"GMN09CT",
            .usbLibraryX64 = u"GMN08CT64",
            .usbLibraryX86 = u"GMN08CT",
            .usbPortManagerX64 = u"TKW08UA64",
            .usbPortManagerX86 = u"TKW08UA",
            .certificateConverter = u"GMN12CE",
            .graphicsDriver = u"TKW10GD",
            .driverUi = u"TKW10UI",
            .runtimeX64 = u"TKW10PM_RT64",
            .runtimeX86 = u"TKW10PM_RT",
            .usbMonitorRuntime = u"TKW09PM_RT64",
            // The listener and its runtime are named only as the reseller's
            // TCP/IP build; the system has no other listener.
            .optionUiRuntime = u"TKW10PM1_RT",
            .tcpIpMonitor = u"TKW10PM64",
            .usbMonitor = u"TKW09PM64",
            .tcpIpMonitorUi = u"TKW10PMUI64",
            .usbMonitorUi = u"TKW09PMUI64",
            .optionUiListener = u"TKW10PM1_MG",
            .statusMonitor = u"ZK710StatusMonitor",
            .setupWizardX64 = u"ZKSetupW64",
            .setupWizardX86 = u"ZKSetupW",
            .installer = u"install",
            .managerProgramX64 = u"TKW10PM_SV64",
            .managerProgramX86 = u"TKW10PM_SV",
            .tcpIpUserHook = u"TKW10EX",
            .tcpIpContactlessIc = u"TKW10IC0",
            .tcpIpContactIc = u"TKW10IC1",
            .usbUserHook = u"TKW09EX",
            .usbContactlessIc = u"TKW09IC0",
            .usbContactIc = u"TKW09IC1",
            .setupSupportX64 = u"QLPSSUPW64",
            .setupSupportX86 = u"QLPSSUPW",
            .usbDeviceLayerX86 = "TKW08UD",
            .certificateProgram = "GMN12SSL",
            .colourAdvisor = "TintAdvisor",
            .helpFile = u"TKW10PD.HLP",
            .securityPatternFile = u"TKW10PD.ks",
            .setupInfoFile = u"ZKSetup.ini",
        },
    .certificateProgram =
        {
            .key = u"SOFTWARE\\ZK-710\\GMN12CE",
            .defaultPath = "/usr/bin/openssl",
        },
    .languages =
        {
            .portMonitors = Language::kJapanese,
            .statusMonitor = Language::kJapanese,
            .driverUi = Language::kEnglish,
            .portUi = Language::kEnglish,
            .optionUi = Language::kEnglish,
            .setupWizardX64 = Language::kJapanese,
            .setupWizardX86 = Language::kEnglish,
        },
};

// The reseller's build: its USB runtime build with its manager service, and
// its TCP/IP listener's server. It fixes no other names of its own, so every
// other field, the x64 runtime and manager program among them, keeps the
// maker's value.
inline constexpr ProductBuild kResellerBuild = [] {
  ProductBuild build = kMakerBuild;
  build.runtime.serviceName = u"Sarnel_UPMM";
  build.runtime.registrationPipe = u"Sarnel_UPMMOptUIPipe";
  build.runtime.serviceDisplayName = u"Sarnel USB Port Monitor Manager";
  build.files.runtimeX86 = u"TKW09PM1_RT";
  build.files.managerProgramX86 = u"TKW09PM1_SV";
  build.tcpIp.optionUiServer = u"Tavrin_Sarnel_N";
  return build;
}();

// The build in use: the maker's, or the reseller's when configured with
// -DZK_RESELLER_BUILD=ON.
constexpr const ProductBuild& CurrentBuild() {
#if defined(ZK_RESELLER_BUILD) && ZK_RESELLER_BUILD
  return kResellerBuild;
#else
  return kMakerBuild;
#endif
}

}  // namespace zk::product
