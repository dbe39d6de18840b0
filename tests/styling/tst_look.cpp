// Renders the sample windows under each shipped style set and with styling off. The pictures must
// differ (the styling shows), and with ORVALIS_LOOK_DIR set they are saved there for people to
// look at (docs/images/vestoria-*.png).

#include "SampleWindows.h"
#include "support/ShippedStyle.h"

#include "styling/StyleFile.h"
#include "styling/WindowStyler.h"

#include <QDir>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace orvalis;

namespace {

void renderLook(const QString& setName, QImage* out) {
    const test::ShippedStyle style(setName.isEmpty() ? 0 : setName.right(1).toInt());

    std::unique_ptr<QMainWindow> frame(test::makeFrame());
    std::unique_ptr<QWidget> browse(test::makeBrowse());
    std::unique_ptr<QWidget> form(test::makeForm());
    new WindowStyler(frame.get(), CategoryFrame);
    new WindowStyler(browse.get(), CategoryBrowse);
    auto* formStyler = new WindowStyler(form.get(), CategoryForm);
    Q_UNUSED(formStyler);
    frame->resize(1100, 60);
    for (QWidget* w : {static_cast<QWidget*>(frame.get()), browse.get(), form.get()}) {
        w->show();
        QVERIFY2(QTest::qWaitForWindowExposed(w), "window not shown");
    }
    // Show the highlight on the form's default button, as an active window has it.
    auto& fc = controlsOf(form.get());
    qint32 h = 0, l = 0;
    focusHook(fc, CategoryForm, FocusEvent::Activated, 0, h, l);
    QCoreApplication::processEvents();

    QImage sheet(1100, 40 + 440, QImage::Format_RGB32);
    sheet.fill(QColor(90, 98, 110));
    QPainter p(&sheet);
    p.drawPixmap(0, 0, frame->grab().copy(0, 0, 1100, 40));
    p.drawPixmap(10, 50, browse->grab());
    p.drawPixmap(530, 50, form->grab());
    p.end();
    *out = sheet;
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void stylesShow() {
        QImage off, basic1, basic2, basic3;
        renderLook({}, &off);
        renderLook("Basic1", &basic1);
        renderLook("Basic2", &basic2);
        renderLook("Basic3", &basic3);
        QVERIFY(off != basic1);
        QVERIFY(off != basic3);
        QVERIFY(basic1 != basic3);
        const QString dir = qEnvironmentVariable("ORVALIS_LOOK_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(off.save(dir + "/vestoria-off.png"));
            QVERIFY(basic1.save(dir + "/vestoria-basic1.png"));
            QVERIFY(basic2.save(dir + "/vestoria-basic2.png"));
            QVERIFY(basic3.save(dir + "/vestoria-basic3.png"));
        }
    }
};

QTEST_MAIN(TestLook)
#include "tst_look.moc"
