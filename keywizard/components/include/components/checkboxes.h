// A group of check boxes, one per item, as the bits of a 32-bit mask.
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QCheckBox;

class TCheckBoxes : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(uint Checked READ checked WRITE setChecked)
    Q_PROPERTY(int BitsOffset READ bitsOffset WRITE setBitsOffset)
  public:
    explicit TCheckBoxes(QWidget* parent = nullptr);

    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items);
    int bitsOffset() const { return bitsOffset_; }
    void setBitsOffset(int offset) { bitsOffset_ = offset; }
    bool AjustHeight = true;
    // Box i stands for bit i + BitsOffset.
    uint checked() const;
    void setChecked(uint mask);
    QCheckBox* box(int index) const { return boxes_.value(index); }

    std::function<void(QCheckBox*, uint bit)> OnChekBoxClick;

  signals:
    void clicked();

  private:
    void createBoxes();

    QStringList items_;
    QList<QCheckBox*> boxes_;
    int bitsOffset_ = 0;
};
