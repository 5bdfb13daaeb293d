#pragma once

#include "runtime/services.h"
#include "store/list_file_store.h"

#include <QVariant>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace ostrane {

class ColorFade;
class HyperLink;
class SortedListBox;
class TextBox;

// The one window: a login screen over a list of entries with their input boxes and command
// buttons, an options panel and a maintenance panel. Controls keep the names the handlers use;
// the handlers are grouped by concern in the form1_*.cpp files.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // Where the master password is kept between runs.
    static inline const SettingKey kMasterPasswordSetting{QStringLiteral("MyApp"), QStringLiteral("Controls"),
                                                          QStringLiteral("Njndox")};

    // Where "Email Support" writes to.
    static inline const QString kSupportAddress = QStringLiteral("support@ostrane.example");

    // The face and size of every caption without a font of its own, message boxes included.
    static QFont windowFont();

    // Creates the window with every control in its initial state and loads it (Form_Load).
    explicit Form1(Services &services, QWidget *parent = nullptr);
    ~Form1() override;

    // The login screen.
    QFrame *Frame2;
    QLabel *Label6;
    TextBox *Text5;
    QPushButton *Command8;
    TextBox *txtEncrypted;
    QLabel *Image1;

    // The maintenance panel.
    QFrame *Frame3;
    QPushButton *Command9;
    QPushButton *Command10;

    ColorFade *Color_fade1;

    // The options panel.
    QFrame *Frame1;
    QLabel *Label3;
    TextBox *Text3;
    QLabel *Label4;
    TextBox *Text4;
    QPushButton *Command6;
    QLabel *Label5;
    HyperLink *HLink1;
    QPushButton *Command7;

    // The main area.
    SortedListBox *lstMain;
    TextBox *Text6;
    TextBox *Text8;
    TextBox *Text7;
    TextBox *Text1;
    TextBox *Text9;
    TextBox *Text2;
    QPushButton *Command1;
    QPushButton *Command2;
    QLabel *Picture1;
    QPushButton *Command5;
    QPushButton *Command11;
    QPushButton *Command4;
    TextBox *Text11;
    TextBox *Text10;
    QPushButton *Command3;

    // Form-level variables.
    QVariant varProgram;  // program / application name of a new entry
    QVariant varPassword; // password of a new entry
    QVariant varUser;     // user name of a new entry
    QString strLine;      // the last entry line read from the list file
    QVariant varPos;      // position the entry cipher reached in its last call

    // Start-up and shut-down. Form_Unload is false when the window stays open: a save failed and
    // the user chose to go back to it.
    void Form_Load();
    bool Form_Unload();
    void Command4_Click();

    // The lock screen.
    void Command8_Click();

    // The entry commands.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void lstMain_Click();

    // The options panel.
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();

    // The maintenance panel.
    void Command11_Click();
    void Command9_Click();
    void Command10_Click();

    // The entry cipher over a text of the list file's code page; a null text when the text has
    // no cipher (a character outside the code page, or more than 255 characters).
    QString CryptText(const QString &text);

    // The last field of an entry line: strRest holds the separator on entry and the text before
    // the last field on return.
    QString dhLastWord(QString strText, QString &strRest);

    // Whether the window has been unloaded: its master password and list written back, or the
    // user chose to close without saving.
    bool isUnloaded() const { return unloaded_; }

    // Whether loading stopped before anything was read or could be written (another copy has the
    // list open, or the settings or the list file cannot be used); the user has been told, and
    // the program ends without showing the window.
    bool startRefused() const { return startRefused_; }

    // Whether the list or the master password differ from what is stored.
    bool hasUnsavedWork() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void createControls();
    LoadedList::Outcome readListFileIntoList();
    void refuseToStart(const QString &why);
    bool saveAtUnload();
    void applyAppearance();
    void describeForScreenReaders();
    void describeMaskToggle();
    void openLink(const QUrl &url);
    void setStackingOrder();
    void setTabOrder();
    void connectHandlers();

    Services &services_;
    ListFileStore listFile_;
    bool unloaded_ = false;
    bool unloading_ = false;
    bool startRefused_ = false;
    bool placed_ = false;
    // What the list file and the settings hold, as last read or written.
    QStringList savedEntries_;
    QString savedPassword_;
};

} // namespace ostrane
