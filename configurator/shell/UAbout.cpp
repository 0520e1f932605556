/*
 * Builds a fixed-size About dialog from labels at absolute positions, a logo painted in memory and
 * an OK button. The constructor creates the widgets and ends with FormShow, which fills in the
 * product texts. Each showing that the program itself starts runs FormShow again and then
 * Show_Catalogue, so the web address and the catalogue line follow the settings and language of
 * that moment. The logo and the web address share one click handler, which opens the home page in
 * the system's browser.
 */
#include "UAbout.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

#include "clickable_label.h"
#include "ui_common.h"
#include "web_links.h"

namespace fw {

namespace {

constexpr int Client_Width = 406;
constexpr int Client_Height = 148;
constexpr const char* Document_Code = "MN38104";
constexpr int Logo_Size = 88;
constexpr int Text_Left = 116;
// Labels start at 116 and are 104 wide, so they end at 220 and leave two pixels before the values.
constexpr int Value_Left = 222;
constexpr int Label_Height = 16;
constexpr int Catalogue_Width = 294;
// The logo ends at 12 + 88 = 100 and the web address starts at 120; a line at 104 that is 14 high
// ends at 118 and fits between them.
constexpr int Catalogue_Height = 14;  // between the logo and the web address
constexpr int About_Catalogue_Text = 1060;   // "NMEA 2000 catalogue: canboat, "
constexpr int About_Unreadable_Text = 1013;  // "the catalogue could not be read: "

// The maker's logo, drawn rather than shipped as a picture file.
QPixmap maker_logo() {
    QPixmap logo(Logo_Size, Logo_Size);
    // A new pixmap holds undefined pixels, so without this fill the corners outside the rounded
    // square would show whatever was in memory.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, Logo_Size - 4, Logo_Size - 4), 12, 12);
    p.setPen(Qt::white);
    QFont big = QApplication::font();
    // Sized in pixels, not points, so the letter fits its fixed rectangle whatever the screen's
    // resolution.
    big.setPixelSize(44);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 4, Logo_Size, 56), Qt::AlignCenter, "V");
    QFont small = QApplication::font();
    small.setPixelSize(12);
    small.setBold(true);
    p.setFont(small);
    p.drawText(QRect(0, 56, Logo_Size, 24), Qt::AlignCenter, "Velmora");
    return logo;
}

}  // namespace

TFAbout::TFAbout(App_Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TFAbout");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle("About...");

    // The web address below does the same for the keyboard and screen readers.
    Image2 = new Clickable_Label(this, Clickable_Label::Keyboard::mouse_only);
    Image2->setGeometry(12, 12, Logo_Size, Logo_Size);
    Image2->setPixmap(maker_logo());
    connect(Image2, &Clickable_Label::clicked, this, &TFAbout::Label4Click);

    Label1 = Plain_Label(this, Text_Left, 12, 270, Label_Height, "Software Framewright ");
    // The font is copied, changed and set back, because a label hands out its font read-only.
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = Plain_Label(this, Text_Left, 30, 280, Label_Height);
    Label6 = Plain_Label(this, Text_Left, 54, 104, Label_Height, "Software Code : ");
    Label9 = Plain_Label(this, Value_Left, 54, 170, Label_Height);
    Label3 = Plain_Label(this, Text_Left, 72, 104, Label_Height, "Version :");
    Label10 = Plain_Label(this, Value_Left, 72, 170, Label_Height);
    Label8 = Plain_Label(this, Text_Left, 90, 104, Label_Height, "Document Code :");
    Label12 = Plain_Label(this, Value_Left, 90, 170, Label_Height);

    Label4 = new Clickable_Label(this);
    // The address comes from the settings file; as plain text, any markup in it is shown as typed
    // instead of being interpreted.
    Label4->setTextFormat(Qt::PlainText);
    Label4->setGeometry(12, 120, 280, 16);
    Label4->setStyleSheet("color: #1f4e8c; text-decoration: underline;");
    connect(Label4, &Clickable_Label::clicked, this, &TFAbout::Label4Click);
    // Between the logo and the web address, left of OK.
    L_Catalogue = Plain_Label(this, 12, 104, Catalogue_Width, Catalogue_Height);
    L_Catalogue->setObjectName("L_Catalogue");

    LbButton1 = new QPushButton("OK", this);
    LbButton1->setGeometry(Client_Width - Dialog_Margin - Dialog_Button_Width, Client_Height - Dialog_Margin - Dialog_Button_Height,
                           Dialog_Button_Width, Dialog_Button_Height);
    LbButton1->setDefault(true);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
    // Fills the texts and fixes the size before the first showing. The catalogue line stays empty
    // until showEvent, so creating the dialog does not touch the catalogue.
    FormShow();
}

void TFAbout::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the texts need no refilling then.
    if (!event->spontaneous()) {
        FormShow();
        Show_Catalogue();
    }
    QDialog::showEvent(event);
}

// "NMEA 2000 catalogue: canboat, 6.0.2, Apache-2.0"; without a readable catalogue a question mark,
// and why in the tooltip (a path does not fit the line).
void TFAbout::Show_Catalogue() {
    const catalogue::Catalogue& c = ctx_.Catalogue();
    const catalogue::Source& s = c.source();
    const std::string line = ctx_.lang.Text(About_Catalogue_Text) + (c.empty() ? "?" : s.version + ", " + s.licence);
    const std::string detail = c.empty() ? ctx_.lang.Text(About_Unreadable_Text) + ctx_.catalogue.Fault()
                                         : s.package + " " + s.version + ", " + s.licence;
    L_Catalogue->setText(to_qt(line));
    L_Catalogue->setToolTip(to_qt(detail));
    // Both are copied from the label, so they must come after setText and setToolTip or they would
    // carry the previous showing's texts.
    L_Catalogue->setAccessibleName(L_Catalogue->text());
    L_Catalogue->setAccessibleDescription(L_Catalogue->toolTip());
}

void TFAbout::FormShow() {
    Label2->setText(to_qt(SW_Desc));
    Label9->setText(to_qt(SW_Code));
    Label10->setText(to_qt(SW_Version));
    Label12->setText(Document_Code);
    // The web address follows the server setting, like the link it opens.
    Label4->setText(to_qt(ctx_.comon.Web_Server));
    setFixedSize(Client_Width, Client_Height);
}

// The URL is built at the click, so it uses the server setting as it is then.
void TFAbout::Label4Click() { QDesktopServices::openUrl(QUrl(to_qt(Home_Page_URL(ctx_.comon.Web_Server)))); }

}  // namespace fw
