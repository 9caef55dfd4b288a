/*
 * Turns an invoice kind and a form mode into the settings the invoice form reads. It starts from
 * the struct's defaults, lets the branch for the kind set what differs, then applies what depends
 * on the mode alone. A setting that no branch touches keeps its default, so an empty text or a
 * false flag here means the form goes without it.
 */
#include "ui/screens/invoices/invoice_form_config.h"

namespace kalvora::ui {

InvoiceFormConfig invoiceFormConfig(InvoiceKind kind, InvoiceFormMode mode) {
  InvoiceFormConfig c;
  c.kind = kind;
  c.mode = mode;
  const bool isNew = mode == InvoiceFormMode::New;
  switch (kind) {
    // The flags set before the mode check hold for both the new form and the editor. Sale is the
    // one kind with a cashbox and with the refusal of empty stock.
    case InvoiceKind::Sale:
      c.defaultTitle = QStringLiteral("فاکتور فروش");
      c.customersOnly = true;
      c.priceFromSell = true;
      c.cashbox = true;
      c.refuseEmptyStock = true;
      c.printable = true;
      if (isNew) {
        c.screenTitle = QStringLiteral("فاکتور فروش جدید");
        c.partyLabel = QStringLiteral("مشتری (جستجو بر اساس نام یا کد)");
        c.addPartyTip = QStringLiteral("افزودن مشتری جدید");
        c.saveText = QStringLiteral("ذخیره فاکتور");
        c.savedText = QStringLiteral("فاکتور با موفقیت ثبت شد.");
        c.failurePrefix = QStringLiteral("خطا در ثبت فاکتور: ");
        c.logPrefix = QStringLiteral("Sale invoice save error: ");
        c.stockColumns = true;
        c.nationalCode = true;
        // Set for a new sale only; the editor still refuses empty stock, but reports it at the
        // bottom of the form.
        c.emptyStockDialog = true;
        c.dialogs = true;
        c.confirm = true;
        c.confirmTitle = QStringLiteral("ذخیره فاکتور");
        c.confirmText = QStringLiteral("آیا از ذخیره این فاکتور مطمئن هستید؟");
        c.printText = QStringLiteral("پیش‌نمایش فاکتور");
      } else {
        c.screenTitle = QStringLiteral("ویرایش فاکتور");
        c.partyLabel = QStringLiteral("خریدار: ");
        c.savedText = QStringLiteral("تغییرات فاکتور ذخیره شد.");
        c.failurePrefix = QStringLiteral("خطا در ذخیره تغییرات فاکتور: ");
        c.loadFailurePrefix = QStringLiteral("خطا در بارگذاری فاکتور: ");
        c.logPrefix = QStringLiteral("Save edited invoice error: ");
        c.printText = QStringLiteral("چاپ فاکتور");
      }
      break;
    // Shares the customer list and the sale price with a sale, but leaves cashbox,
    // refuseEmptyStock and printable false in both modes.
    case InvoiceKind::SaleReturn:
      c.defaultTitle = QStringLiteral("برگشت از فروش");
      c.customersOnly = true;
      c.priceFromSell = true;
      if (isNew) {
        c.screenTitle = QStringLiteral("برگشت از فروش (مرجوعی مشتری)");
        c.partyLabel = QStringLiteral("مشتری (نام یا کد)");
        c.addPartyTip = QStringLiteral("افزودن مشتری جدید");
        c.saveText = QStringLiteral("ذخیره برگشت از فروش");
        c.savedText = QStringLiteral("فاکتور برگشت از فروش با موفقیت ثبت شد.");
        c.failurePrefix = QStringLiteral("خطا در ثبت فاکتور برگشت از فروش: ");
        c.logPrefix = QStringLiteral("Save sale return invoice error: ");
      } else {
        c.screenTitle = QStringLiteral("ویرایش برگشت از فروش");
        c.partyLabel = QStringLiteral("مشتری: ");
        c.savedText = QStringLiteral("تغییرات فاکتور برگشت از فروش ذخیره شد.");
        c.failurePrefix = QStringLiteral("خطا در ذخیره تغییرات فاکتور برگشت از فروش: ");
        c.loadFailurePrefix = QStringLiteral("خطا در بارگذاری فاکتور برگشت از فروش: ");
        c.logPrefix = QStringLiteral("Save edited sale return invoice error: ");
      }
      break;
    // customersOnly and priceFromSell stay false, so parties of any type are offered and a picked
    // product fills in its buy price.
    case InvoiceKind::Purchase:
      c.defaultTitle = QStringLiteral("فاکتور خرید");
      if (isNew) {
        c.screenTitle = QStringLiteral("فاکتور خرید جدید");
        c.partyLabel = QStringLiteral("طرف حساب (جستجو بر اساس نام یا کد)");
        c.addPartyTip = QStringLiteral("افزودن طرف حساب جدید");
        c.saveText = QStringLiteral("ذخیره فاکتور خرید");
        c.savedText = QStringLiteral("فاکتور خرید با موفقیت ثبت شد.");
        c.failurePrefix = QStringLiteral("خطا در ثبت فاکتور خرید: ");
        c.logPrefix = QStringLiteral("Purchase invoice save error: ");
        // Saving asks first, as for a new sale, but `dialogs` stays false, so failed checks are
        // shown at the bottom.
        c.confirm = true;
        c.confirmTitle = QStringLiteral("ذخیره فاکتور خرید");
        c.confirmText = QStringLiteral("آیا از ذخیره این فاکتور خرید مطمئن هستید؟");
        // Set inside the new branch, unlike for a sale: the purchase editor has no print button.
        c.printable = true;
        c.printText = QStringLiteral("پیش‌نمایش فاکتور");
      } else {
        c.screenTitle = QStringLiteral("ویرایش فاکتور خرید");
        c.partyLabel = QStringLiteral("فروشنده / طرف حساب: ");
        c.savedText = QStringLiteral("تغییرات فاکتور خرید ذخیره شد.");
        c.failurePrefix = QStringLiteral("خطا در ذخیره تغییرات فاکتور خرید: ");
        c.loadFailurePrefix = QStringLiteral("خطا در بارگذاری فاکتور خرید: ");
        c.logPrefix = QStringLiteral("Save edited purchase invoice error: ");
        // The other kinds and modes keep the default of true.
        c.fillPrice = false;
      }
      break;
    // The mode is not looked at here. Asked for Edit, this kind gets the same labels as for New,
    // but the step after the switch still replaces saveText and sets closeAfterSave.
    case InvoiceKind::PurchaseReturn:
      c.defaultTitle = QStringLiteral("برگشت از خرید");
      c.screenTitle = QStringLiteral("برگشت از خرید (مرجوعی به فروشنده)");
      c.partyLabel = QStringLiteral("طرف حساب (نام یا کد)");
      c.addPartyTip = QStringLiteral("افزودن طرف حساب جدید");
      c.saveText = QStringLiteral("ذخیره برگشت از خرید");
      c.savedText = QStringLiteral("فاکتور برگشت از خرید با موفقیت ثبت شد.");
      c.failurePrefix = QStringLiteral("خطا در ثبت فاکتور برگشت از خرید: ");
      c.loadFailurePrefix = QStringLiteral("خطا در بارگذاری فاکتور: ");
      c.logPrefix = QStringLiteral("Save purchase return invoice error: ");
      break;
  }
  // Comes after the switch because an editor's saveText replaces what the kind may have set. A new
  // purchase or return is cleared once saved, a new sale stays on the screen, and an editor
  // closes; clearAfterSave and closeAfterSave are never both true.
  if (isNew) {
    c.clearAfterSave = kind != InvoiceKind::Sale;
  } else {
    c.saveText = QStringLiteral("ذخیره تغییرات");
    c.closeAfterSave = true;
  }
  return c;
}

}  // namespace kalvora::ui
