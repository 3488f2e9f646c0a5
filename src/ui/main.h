#pragma once
// The main window: port choice, dealer password, the main parameter boxes, the progress gauge
// and the buttons that open the dialogs. It owns what all windows share: the link to the radio
// (the serial component, the receive strings and the transaction on them).

#include "protocol/link.h"
#include "protocol/radio.h"
#include "protocol/trace.h"
#include "ui/appearance.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pttprog {

class SerialPortSource;
class TGauge;

struct MainWindowSetup {
    QStringList givenPorts;                     // listed ahead of the system's ports
    std::shared_ptr<SerialPortSource> ports;    // the system's serial ports; udev when unset
    std::shared_ptr<platform::Backend> backend; // how serialPort reaches a port; the system's when unset
    TraceFiles traces = {};                     // where each exchange's support trace goes
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(MainWindowSetup setup = {});
    ~TForm1() override;

    Link& link() { return link_; }
    const TraceFiles& traceFiles() const { return traces_; }

    // Controls, under their form names.
    QLabel* Label10;
    QLabel* Label9;
    QLineEdit* Edit1;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label6;
    QLineEdit* t1;
    QLabel* Label3;
    QLineEdit* t2;
    QLabel* Label4;
    QLineEdit* t3;
    QLabel* Label5;
    QLineEdit* t4;
    QLabel* Label2;
    QLineEdit* t5;
    QLabel* Label7;
    QLineEdit* t6;
    QLabel* Label8;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QCheckBox* CheckBox1;
    QLineEdit* t7;
    QLabel* Label12;
    TGauge* Gauge1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button8;

    void EnumerateSerialPorts();

    // Handlers.
    void FormCreate();
    void GetChange();
    void t1KeyUp(int key);
    void t2KeyUp(int key);
    void t3KeyUp(int key);
    void t4KeyUp(int key);
    void t1Exit();
    void t2Exit();
    void t3Exit();
    void t4Exit();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void CheckBox1Click();
    void Label10Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void SetTabOrder();
    void InstallKeyFilters();
    void ConnectHandlers();

    // The main parameter block as the boxes hold it now, and the radio's values put into them.
    radio::MainSettings MainBoxes() const;
    void ShowMainValues(const radio::MainValues& values);
    std::function<void(int)> GaugeFrom(int steps);

    void OctetKeyUp(QLineEdit* box, QLineEdit* next, int key);
    static void OctetExit(QLineEdit* box);
    bool OctetBoxEvent(QEvent* event, void (TForm1::*keyUp)(int), void (TForm1::*exit)());

    GlobalFormReference<TForm1> reference_;
    Link link_;
    QStringList givenPorts_;
    std::shared_ptr<SerialPortSource> ports_;
    TraceFiles traces_;
};

extern TForm1* Form1;

} // namespace pttprog
