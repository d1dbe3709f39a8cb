/*
 * Keeps the sign's printer settings block (DEVMODE) and a device context measured from it.
 * EnsurePrinter fills the block lazily from the chosen printer or the default one, picks the
 * partner driver's block out of the private area, and points the application's printer-DC hook and
 * the elements' label-position hook at this object. The destructor later removes those hooks, but
 * only if they still point here. Orientation, paper and source setters edit the block and then go
 * through MergeAndRebuild, which checks the block against what the printer offers and rebuilds the
 * DC. Serialize stores the block with the printer's names and platform id; on load it applies the
 * stored block, switches printer first, or keeps only the orientation, depending on the file
 * version and the user's choices.
 */
#include "Printer.h"

#include "AppContext.h"
#include "Archive.h"
#include "Codec1252.h"
#include "ElementDefaults.h"
#include "Messages.h"
#include "Paper.h"
#include "PrinterDevices.h"
#include "Rounding.h"
#include "TextExport.h"

#include <QSizeF>

#include <algorithm>
#include <cstdlib>

IMPLEMENT_PERSISTENT(CPrinter, CObject, 1)

namespace {

// The partner block in the driver-private area. On the NT family, which this
// system counts itself among, it lies 8 bytes further in.
constexpr int kPartnerBase = CPrinter::kPlatformId == 2 ? 8 : 0;
// The partner block is laid out as a little-endian magic word at 0, a NUL-padded tag at 2..33 and
// 519 data bytes from 34, 553 bytes in all, starting at kPartnerBase in the private area.
constexpr WORD kPartnerMagic = 0xFCE2;
constexpr int kPartnerTagOffset = 2;
constexpr int kPartnerTagBytes = 32;
constexpr int kPartnerDataOffset = 34;
constexpr int kPartnerDataBytes = 519;
constexpr int kPartnerBlockBytes = kPartnerDataOffset + kPartnerDataBytes; // 553
// These two offsets index m_partnerBlock, which holds only the data part. The symbology list
// covers bytes 262..516 and the rotation mask bytes 517..518, which are the last two of the 519.
constexpr int kPartnerSymbologyList = 262;
constexpr int kPartnerSymbologyCount = 255;
constexpr int kPartnerRotationMask = 517;
// The host tag is written 995 bytes past kPartnerBase, beyond the 553-byte block, in a 16-byte
// NUL-padded field.
constexpr int kHostTagOffset = 995;
constexpr int kHostTagBytes = 16;
constexpr const char* kPartnerTag = "Tabrel/Ostrel Enabled";
constexpr const char* kHostTag = "Tabrel/Ostrel";

// GetPaperSourceName, FillPaperSourceCombo and SelectPaperSource all cut bin names to this length,
// so a name shown to the user matches again when it is selected.
constexpr int kPaperSourceNameChars = 24;

// The application context's printer device context: this printer's.
struct PrinterDCHook
{
    // Each hook stores its printer so that the destructor and EnsurePrinter can tell, through
    // std::function::target, whether the installed hook is this printer's.
    CPrinter* printer;
    CDC* operator()() const { return printer->GetDC(); }
};

// Where the run is, as the elements ask it: this printer's label position.
struct LabelPositionHook
{
    const CPrinter* printer;
    int operator()() const { return printer->m_labelPosition; }
};

// Printer names, bin names and the partner tag are all compared without regard to case.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

CPrinter& ThePrinter()
{
    return App().Get<CPrinter>();
}

CPrinter::CPrinter()
{
    // Elements that take data only at the start of a run ask where the run is.
    App().Get<CElementPrintState>().labelPosition = LabelPositionHook{this};
}

// The hooks are cleared only while they still belong to this printer; a hook that another printer
// installed in the meantime is left alone.
CPrinter::~CPrinter()
{
    if (auto* state = App().Find<CElementPrintState>()) {
        const auto* mine = state->labelPosition.target<LabelPositionHook>();
        if (mine && mine->printer == this)
            state->labelPosition = nullptr;
    }
    auto& hook = App().printerDC;
    if (const auto* mine = hook.target<PrinterDCHook>(); mine && mine->printer == this)
        hook = nullptr;
}

QString CPrinter::ApplicationPrinterName() const
{
    // With no printer chosen by name or Print Setup, the settings follow whichever printer is the
    // system default at the time.
    return m_appPrinter.isEmpty() ? CPrinterDevices::DefaultPrinterName() : m_appPrinter;
}

BOOL CPrinter::EnsurePrinter()
{
    if (m_devMode.IsEmpty()) {
        const QString name = ApplicationPrinterName();
        // With no chosen printer, the default printer's default settings are used; otherwise a
        // copy of the settings chosen with it.
        CDevMode devMode = m_appPrinter.isEmpty() ? CDevMode::ForPrinter(name) : m_appDevMode;
        // A virtual-printer name maps to the fixed virtual name; any other name goes through
        // FindPrinter, which gives empty when the printer is not installed.
        const QString device = CPrinterDevices::IsVirtualPrinter(name)
                                   ? QString::fromLatin1(CPrinterDevices::kVirtualPrinterName)
                                   : CPrinterDevices::FindPrinter(name);
        if (devMode.IsEmpty() || device.isEmpty()) {
            // The reset is done without a rebuild, because a rebuild would call EnsurePrinter
            // again.
            Reset(FALSE);
            AppMessageBoxId(IDS_NO_PRINTER_DATA, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        devMode.TrimToStoredSize();
        m_devMode = std::move(devMode);
        // The driver makes copies only when the block declares DM_COPIES; MergeAndRebuild sets
        // this flag again after every change.
        m_driverDoesCopies = (m_devMode.Fields() & DM_COPIES) ? TRUE : FALSE;
        // The host tag is written only into a block whose partner block was recognised.
        if (ReadPartnerBlock(m_devMode))
            WriteHostTag();
        m_driver = CPrinterDevices::DriverName(device);
        m_device = device;
        m_port = CPrinterDevices::Port(device);
    }
    // The DC is made again even when the block is present, since a failed BuildDC in
    // MergeAndRebuild leaves the block without a DC.
    if (!m_dc && !BuildDC()) {
        Reset(FALSE);
        AppMessageBoxId(IDS_NO_PRINTER_DATA, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Fonts are measured on this printer from now on, and elements that take
    // data only at the start of a run ask it where the run is.
    auto& position = App().Get<CElementPrintState>().labelPosition;
    // The hooks are pointed here again on each call, in case another printer took them over.
    if (const auto* mine = position.target<LabelPositionHook>(); !mine || mine->printer != this)
        position = LabelPositionHook{this};
    auto& hook = App().printerDC;
    if (const auto* mine = hook.target<PrinterDCHook>(); !mine || mine->printer != this)
        hook = PrinterDCHook{this};
    return TRUE;
}

void CPrinter::WriteHostTag()
{
    QByteArray tag(kHostTag);
    // "Tabrel/Ostrel" is 13 characters, so the 16-byte field ends with 3 NULs.
    tag.resize(kHostTagBytes, '\0');
    m_devMode.WritePrivate(kPartnerBase + kHostTagOffset, tag);
}

BOOL CPrinter::BuildDC()
{
    // The DC is dropped first, so any failed step below leaves no stale DC behind.
    m_dc.reset();
    if (m_devMode.IsEmpty())
        return FALSE;
    const bool isVirtual = CPrinterDevices::IsVirtualPrinter(m_device);
    if (!isVirtual && CPrinterDevices::FindPrinter(m_device).isEmpty())
        return FALSE;

    const QList<PrinterForm> forms = CPrinterDevices::Forms(m_device);
    const int defaultForm = CPrinterDevices::DefaultFormIndex(m_device);
    // The default form's size is used when the block names no usable size, and A4 when the default
    // form index is past the list.
    const QPageSize fallback =
        defaultForm < forms.size() ? forms[defaultForm].pageSize : QPageSize(QPageSize::A4);
    const QPageSize pageSize = m_devMode.PageSize(forms, fallback);
    const QPageLayout::Orientation orientation = m_devMode.PageOrientation();

    // The resolution comes from the block's print quality when positive, else the device's own; Y
    // falls back to X.
    m_ppiX = m_devMode.PrintQuality() > 0 ? m_devMode.PrintQuality()
                                           : CPrinterDevices::Resolution(m_device);
    m_ppiY = m_devMode.YResolution() > 0 ? m_devMode.YResolution() : m_ppiX;

    QSizeF mm = CPrinterDevices::SizeMm(pageSize);
    if (orientation == QPageLayout::Landscape)
        mm.transpose();
    // Worked example: A4 is 210 x 297 mm. At 300 dpi that gives 210/25.4*300 = 2480.3, so 2480 px,
    // and 297/25.4*300 = 3507.9, so 3508 px.
    const CSize sizePx(RoundHalfUp(mm.width() / 25.4 * m_ppiX),
                       RoundHalfUp(mm.height() / 25.4 * m_ppiY));

    m_printableArea = CPrinterDevices::PrintableArea(m_device, pageSize, orientation);
    // The same A4 page gives 2100 x 2970 tenths of a millimetre, already turned for landscape.
    m_paperSize = CSize(RoundHalfUp(mm.width() * 10.0), RoundHalfUp(mm.height() * 10.0));

    m_dc = std::make_unique<CDC>(nullptr, true);
    m_dc->SetDeviceCaps(m_ppiX, m_ppiY, sizePx);
    m_dc->SetTenthsMmMapping();
    return TRUE;
}

void CPrinter::MergeAndRebuild(bool rebuildDC)
{
    // There is no driver to merge with: check the block against what the
    // printer offers and keep everything else as it is.
    if (!m_devMode.IsEmpty() && (CPrinterDevices::IsVirtualPrinter(m_device) ||
                                 !CPrinterDevices::FindPrinter(m_device).isEmpty())) {
        // An orientation other than portrait or landscape becomes portrait, and a copy count below
        // 1 becomes 1.
        const short orientation = m_devMode.Orientation();
        if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
            m_devMode.SetOrientation(DMORIENT_PORTRAIT);
        if (m_devMode.Copies() < 1)
            m_devMode.SetCopies(1);
        const QList<int> supported = CPrinterDevices::SupportedResolutions(m_device);
        const short quality = m_devMode.PrintQuality();
        // A print quality the printer does not list is replaced on both axes by its resolution.
        // For example, with {203, 300} supported, 600 becomes the device's dpi. An empty list
        // accepts anything.
        if (quality > 0 && !supported.isEmpty() && !supported.contains(quality)) {
            const int dpi = CPrinterDevices::Resolution(m_device);
            m_devMode.SetPrintQuality(static_cast<short>(dpi));
            m_devMode.SetYResolution(static_cast<short>(dpi));
        }
        const short yResolution = m_devMode.YResolution();
        // An unsupported Y resolution takes the X value, which the step above has already
        // corrected.
        if (yResolution > 0 && !supported.isEmpty() && !supported.contains(yResolution))
            m_devMode.SetYResolution(m_devMode.PrintQuality());
        m_driverDoesCopies = (m_devMode.Fields() & DM_COPIES) ? TRUE : FALSE;
    }
    // SelectPaperSource passes false: it changes only the source, and the existing DC is kept.
    if (rebuildDC)
        BuildDC();
}

void CPrinter::Reset(BOOL rebuild, int orientation)
{
    // Everything derived from the block is cleared, but m_appPrinter and m_appDevMode are kept, so
    // a rebuild takes the chosen printer again.
    m_devMode = CDevMode();
    m_driver.clear();
    m_device.clear();
    m_port.clear();
    m_dc.reset();
    m_ppiX = m_ppiY = 0;
    m_printableArea = CRect();
    m_paperSize = CSize();
    m_partnerBlockPresent = FALSE;
    m_partnerBlock.fill(0);
    if (!rebuild)
        return;
    // 0xFFFF means the rebuilt printer's own orientation is kept; any other value is applied when
    // it differs.
    if (EnsurePrinter() && orientation != 0xFFFF && orientation != m_devMode.Orientation())
        SetOrientation(orientation);
}

// Only the chosen printer changes here; the current block stays until the caller resets, as
// Serialize does with Reset(TRUE).
BOOL CPrinter::SelectPrinterByName(const QString& printerName)
{
    const QString name = CPrinterDevices::IsVirtualPrinter(printerName)
                             ? QString::fromLatin1(CPrinterDevices::kVirtualPrinterName)
                             : CPrinterDevices::FindPrinter(printerName);
    if (name.isEmpty())
        return FALSE;
    CDevMode devMode = CDevMode::ForPrinter(name);
    if (devMode.IsEmpty())
        return FALSE;
    m_appPrinter = name;
    m_appDevMode = std::move(devMode);
    return TRUE;
}

BOOL CPrinter::SetApplicationPrinter(const QString& printerName, const CDevMode& devMode)
{
    const QString name = CPrinterDevices::IsVirtualPrinter(printerName)
                             ? QString::fromLatin1(CPrinterDevices::kVirtualPrinterName)
                             : CPrinterDevices::FindPrinter(printerName);
    // A malformed block is rejected before anything changes.
    if (name.isEmpty() || !devMode.IsWellFormed())
        return FALSE;
    m_appPrinter = name;
    m_appDevMode = devMode;
    Reset(TRUE);
    // The call succeeds only when the rebuild inside Reset actually produced a block.
    return m_devMode.IsEmpty() ? FALSE : TRUE;
}

BOOL CPrinter::ReadPartnerBlock(const CDevMode& devMode)
{
    // The partner block is cleared first, so every early return leaves it marked absent.
    m_partnerBlockPresent = FALSE;
    m_partnerBlock.fill(0);
    // The private area must be at least 553 bytes; the size check on the read also catches a block
    // cut short by the kPartnerBase offset.
    if (devMode.DriverExtra() < kPartnerBlockBytes)
        return FALSE;
    const QByteArray block = devMode.ReadPrivate(kPartnerBase, kPartnerBlockBytes);
    if (block.size() != kPartnerBlockBytes)
        return FALSE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.constData());
    const WORD magic = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
    if (magic != kPartnerMagic)
        return FALSE;
    const char* tagStart = block.constData() + kPartnerTagOffset;
    // The tag runs up to its first NUL within its 32 bytes. It is decoded as Windows-1252 and
    // compared without regard to case.
    const char* tagEnd = std::find(tagStart, tagStart + kPartnerTagBytes, '\0');
    if (!SameName(FromWindows1252(tagStart, tagEnd - tagStart), QString::fromLatin1(kPartnerTag)))
        return FALSE;
    // Only the 519 data bytes are kept, so later offsets are relative to the start of the data.
    std::copy_n(bytes + kPartnerDataOffset, kPartnerDataBytes, m_partnerBlock.begin());
    m_partnerBlockPresent = TRUE;
    return TRUE;
}

BOOL CPrinter::IsNativeBarcodeSupported(int symbology) const
{
    // Symbology 0 is rejected up front, so zero bytes in the list never count as a match; values
    // above 255 would not fit in a byte.
    if (!m_partnerBlockPresent || symbology <= 0 || symbology > 255)
        return FALSE;
    const auto first = m_partnerBlock.begin() + kPartnerSymbologyList;
    return std::find(first, first + kPartnerSymbologyCount, static_cast<BYTE>(symbology)) !=
                   first + kPartnerSymbologyCount
               ? TRUE
               : FALSE;
}

BOOL CPrinter::IsNativeRotationSupported(int quarterTurns) const
{
    if (!m_partnerBlockPresent)
        return FALSE;
    // The mask is 16 bits: byte 517 is the low byte and 518 the high one.
    const DWORD mask = m_partnerBlock[kPartnerRotationMask] |
                       (DWORD(m_partnerBlock[kPartnerRotationMask + 1]) << 8);
    // The turn count is reduced to 0..31. So 1 gives bit 1, -1 gives 31, and 16 gives 16; anything
    // from 16 up tests a bit the mask never has, so it is FALSE.
    const int bit = ((quarterTurns % 32) + 32) % 32;
    return (mask >> bit) & 1 ? TRUE : FALSE;
}

BOOL CPrinter::SetOrientation(int orientation)
{
    if (!EnsurePrinter())
        return FALSE;
    // The value is not checked here; MergeAndRebuild turns anything but portrait or landscape into
    // portrait.
    m_devMode.SetOrientation(static_cast<short>(orientation));
    m_devMode.AddFields(DM_ORIENTATION);
    MergeAndRebuild();
    return TRUE;
}

int CPrinter::GetOrientation()
{
    if (!EnsurePrinter())
        return DMORIENT_PORTRAIT;
    return m_devMode.Orientation();
}

BOOL CPrinter::SelectFormForStock(const CPaperStock& stock)
{
    if (!EnsurePrinter())
        return FALSE;
    const StockPaper found = ChoosePaperForStock(m_device, stock, m_devMode);
    // The block is rebuilt only when a paper was set. PrinterPaper changes the settings, yet
    // returns FALSE because the stock's size was not found.
    if (found != StockPaper::Unchanged)
        MergeAndRebuild();
    return found == StockPaper::Form || found == StockPaper::OwnSize ? TRUE : FALSE;
}

CPrinter::StockPaper CPrinter::ChoosePaperForStock(const QString& printer,
                                                   const CPaperStock& stock, CDevMode& devMode)
{
    const QList<PrinterForm> forms = CPrinterDevices::Forms(printer);
    for (int i = 0; i < forms.size(); ++i) {
        // Forms are compared in whole tenths of a millimetre. For example, a 215900 µm form gives
        // 2159 and matches a selection width of 2159.
        if (forms[i].widthUm / 100 == stock.selectionWidth &&
            forms[i].heightUm / 100 == stock.selectionHeight) {
            devMode.SetForm(i, forms[i]);
            return StockPaper::Form;
        }
    }
    // A sheet stock stops after the exact match; only a roll tries the nearer matches below.
    if (!stock.continuous)
        return StockPaper::Unchanged;
    for (int i = 0; i < forms.size(); ++i) {
        // Within half a millimetre: a 216000 µm form matches a 2159 selection, because 216000 -
        // 215900 = 100 ≤ 500.
        if (SamePaperSize(forms[i].widthUm, forms[i].heightUm, stock.selectionWidth * 100,
                          stock.selectionHeight * 100)) {
            devMode.SetForm(i, forms[i]);
            return StockPaper::Form;
        }
    }
    if (CPrinterDevices::TakesCustomSize(printer, stock.selectionWidth * 100,
                                         stock.selectionHeight * 100)) {
        devMode.SetCustomPaper(stock.selectionWidth, stock.selectionHeight);
        return StockPaper::OwnSize;
    }
    const int index = CPrinterDevices::DefaultFormIndex(printer);
    // Without a valid default form the settings are left as they were.
    if (index < 0 || index >= forms.size())
        return StockPaper::Unchanged;
    devMode.SetForm(index, forms[index]);
    return StockPaper::PrinterPaper;
}

bool SamePaperSize(int widthUm, int heightUm, int otherWidthUm, int otherHeightUm)
{
    // The limit is inclusive, and width is compared only with width, so a turned paper does not
    // match.
    return std::abs(widthUm - otherWidthUm) <= kPaperSizeSlackUm &&
           std::abs(heightUm - otherHeightUm) <= kPaperSizeSlackUm;
}

QString MillimetresText(int tenths)
{
    // For example, 1000 gives "100" and 2159 gives "215.9".
    return QString::number(tenths / 10.0, 'f', tenths % 10 == 0 ? 0 : 1);
}

QString CPrinter::GetPaperSourceName()
{
    if (!EnsurePrinter())
        return {};
    // The name is that of the bin whose number equals the block's default source; it is empty when
    // none matches.
    const int source = m_devMode.DefaultSource();
    for (const PrinterBin& bin : CPrinterDevices::Bins(m_device)) {
        if (bin.number == source)
            return bin.name.left(kPaperSourceNameChars);
    }
    return {};
}

int CPrinter::FillPaperSourceCombo(QStringList& items)
{
    // The list is emptied even when no printer can be had.
    items.clear();
    if (!EnsurePrinter())
        return 0;
    const short source = m_devMode.DefaultSource();
    int selected = -1;
    for (const PrinterBin& bin : CPrinterDevices::Bins(m_device)) {
        // The first bin with the current number is selected; 0 is returned when none matched or
        // there are no bins.
        if (bin.number == source && selected < 0)
            selected = static_cast<int>(items.size());
        items.append(bin.name.left(kPaperSourceNameChars));
    }
    return std::max(selected, 0);
}

BOOL CPrinter::SelectPaperSource(const QString& name)
{
    if (!EnsurePrinter())
        return FALSE;
    for (const PrinterBin& bin : CPrinterDevices::Bins(m_device)) {
        // The full name and the cut name both match, so a name taken from the combo finds its bin.
        if (SameName(bin.name, name) || SameName(bin.name.left(kPaperSourceNameChars), name)) {
            m_devMode.SetDefaultSource(static_cast<short>(bin.number));
            m_devMode.AddFields(DM_DEFAULTSOURCE);
            MergeAndRebuild(false);
            return TRUE;
        }
    }
    return FALSE;
}

QString CPrinter::GetDeviceName()
{
    // The device name may be empty when no printer can be had.
    EnsurePrinter();
    return m_device;
}

BOOL CPrinter::ApplyStoredDevMode(DWORD platformId, CDevMode devMode)
{
    // No driver here keeps private data of its own, so a block with another
    // dmDriverExtra is taken as well: its private bytes stay as they are and
    // go back into the sign when it is saved.
    if (platformId != kPlatformId || !devMode.IsWellFormed())
        return FALSE;
    // The printer comes first, because the resolution fix below needs m_device.
    if (!EnsurePrinter())
        return FALSE;
    devMode.TrimToStoredSize();
    // Settings this program saved before the print quality was the
    // printer's own default or the user's choice hold a resolution that no
    // one chose and the spooler did not print at (a label printer would
    // print a finer one at the wrong size): they take the printer's own.
    if (devMode.DriverVersion() == 0 && devMode.PrintQuality() > 0) {
        const int dpi = CPrinterDevices::Resolution(m_device);
        devMode.SetPrintQuality(static_cast<short>(dpi));
        devMode.SetYResolution(static_cast<short>(dpi));
        devMode.SetDriverVersion(CDevMode::kDriverVersion);
    }
    m_devMode = std::move(devMode);
    MergeAndRebuild();
    return TRUE;
}

std::function<int()> CPrinter::s_printerSetupDialog;

int CPrinter::PrinterSetup()
{
    // Without an installed dialog this returns 0, the same as Cancel.
    return s_printerSetupDialog ? s_printerSetupDialog() : 0;
}

BOOL CPrinter::SetUpQPrinter(QPrinter& qprinter)
{
    if (!EnsurePrinter())
        return FALSE;
    CPrinterDevices::SetUpQPrinter(qprinter, m_device);
    m_devMode.ApplyTo(qprinter, CPrinterDevices::Forms(m_device));
    return TRUE;
}

void CPrinter::ApplyStoredOrientation(short orientation)
{
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)
        SetOrientation(orientation);
}

void CPrinter::Serialize(CArchive& ar)
{
    // EnsurePrinter runs first, so a stored sign carries the current printer's block and names.
    EnsurePrinter();
    App().StepProgress();

    if (ar.IsStoring()) {
        const int size = m_devMode.StoredSize();
        // Storing writes the size, the block, driver, device, port, platform id, and last the
        // store-printer-settings flag that loading checks from version 420 on.
        ar << DWORD(size);
        ar.Write(m_devMode.Block().constData(), size);
        ar << m_driver << m_device << m_port;
        ar << kPlatformId;
        ar << DWORD(App().general.storePrinterSettings);
        return;
    }

    m_paperFromSign = false;
    const int version = App().fileVersion;
    if (version >= 250) {
        const DWORD size = ar.ReadDWord();
        // The archive is checked to hold the stated number of bytes before they are read.
        ar.EnsureRemaining(static_cast<qsizetype>(size));
        CDevMode stored(ar.ReadBytes(static_cast<qsizetype>(size)));
        QString driver;
        QString device;
        QString port;
        ar >> driver >> device >> port;
        const DWORD platformId = ar.ReadDWord();
        // The flag is read only from version 420 on; a zero flag means the sign stored no settings
        // to apply, so only its orientation is taken.
        if (version >= 420 && ar.ReadDWord() == 0) {
            ApplyStoredOrientation(stored.Orientation());
            return;
        }
        // The device is compared with the printer's full name: dmDeviceName
        // holds at most 31 characters of it.
        if (!SameName(device, m_device)) {
            // When the user has chosen a printer, or the stored one is not installed, only the
            // orientation is taken; otherwise the stored printer becomes current before its block
            // is applied.
            if (m_keepChosenPrinter || !SelectPrinterByName(device)) {
                ApplyStoredOrientation(stored.Orientation());
                return;
            }
            Reset(TRUE);
        }
        if (!ApplyStoredDevMode(platformId, std::move(stored))) {
            const QString text =
                FormatStringId(IDS_PRINTER_SETTINGS_NOT_APPLIED, {GetDeviceName()}) +
                LoadStringId(IDS_REVIEW_PRINTER_SETTINGS);
            AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The partner block is read again from the applied block, since it may differ from the one
        // EnsurePrinter found.
        ReadPartnerBlock(m_devMode);
        m_paperFromSign = true;
        return;
    }

    // The older layout: orientation, then (from 210) the device and paper.
    const short orientation = static_cast<short>(ar.ReadDWord());
    // Before version 210 only the orientation was stored; the current values stand in for the
    // fields that were not.
    const bool hasPaper = version >= 210;
    QString device = m_device;
    short paperSize = m_devMode.PaperSize();
    short paperLength = m_devMode.PaperLength();
    short paperWidth = m_devMode.PaperWidth();
    short defaultSource = m_devMode.DefaultSource();
    if (hasPaper) {
        ar >> device;
        paperSize = static_cast<short>(ar.ReadDWord());
        paperLength = static_cast<short>(ar.ReadDWord());
        paperWidth = static_cast<short>(ar.ReadDWord());
        defaultSource = static_cast<short>(ar.ReadDWord());
    }
    // The fields have already been read at this point, so the archive stays in step even when
    // there is no block to apply them to.
    if (m_devMode.IsEmpty())
        return;
    bool samePrinter = SameName(device, m_device);
    if (!samePrinter && !m_keepChosenPrinter && SelectPrinterByName(device)) {
        Reset(TRUE);
        samePrinter = !m_devMode.IsEmpty();
    }
    m_devMode.SetOrientation(orientation);
    m_devMode.AddFields(DM_ORIENTATION);
    // The stored paper is applied only on the same printer. The orientation is applied on
    // whichever printer is current.
    if (samePrinter && hasPaper) {
        m_devMode.SetDeviceName(device);
        // These numbers are Windows paper sizes, not indexes into this
        // printer's forms: the form name no longer applies.
        m_devMode.SetPaperSize(paperSize);
        m_devMode.SetPaperLength(paperLength);
        m_devMode.SetPaperWidth(paperWidth);
        m_devMode.SetDefaultSource(defaultSource);
        m_devMode.SetFormName(QString());
        m_devMode.SetFields((m_devMode.Fields() & ~DWORD(DM_FORMNAME)) | DM_PAPERSIZE |
                            DM_PAPERLENGTH | DM_PAPERWIDTH | DM_DEFAULTSOURCE);
    }
    MergeAndRebuild();
}

void CPrinter::WriteXml(CTextExportFile& file)
{
    // EnsurePrinter runs first, so the driver, device and port are filled in before they are
    // written; the orientation is written as its number.
    EnsurePrinter();
    file.WriteString(QStringLiteral("<printer>\n\n"));
    file.WriteString(ExportLine(2, "driver", m_driver));
    file.WriteString(ExportLine(2, "device", m_device));
    file.WriteString(ExportLine(2, "port", m_port));
    file.WriteString(ExportLine(2, "orientation", m_devMode.Orientation()));
    file.WriteString(QStringLiteral("\n</printer>\n\n"));
}
