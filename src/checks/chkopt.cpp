// Reference-state option check: an electrolyte model used in its symmetric form needs the
// symmetric reference state for ions (host basis code 2), one used in its unsymmetric form
// the unsymmetric one (basis code 1). On a conflict the routine writes a three-line message
// naming the model and the reference state it needs, and raises IERR. It changes no setting.
#include <cstdint>

#include "corvane/corvane.h"
#include "corvane/host.h"
#include "frame/frame.hpp"
#include "frame/host_access.hpp"
#include "frame/message_catalog.hpp"
#include "frame/messages.hpp"

namespace corvane::checks {
namespace {

constexpr char kTag[] = "CHKO    PT      ";
constexpr int64_t kSymmetricForm = 2;  // IFORM of the symmetric form
constexpr int64_t kBasisUnsymmetric = 1;
constexpr int64_t kBasisSymmetric = 2;

// The basis code of the last call (the host's answer is kept in one cell of the library).
thread_local int64_t basis_cell = 0;

// The messages: for a model used symmetrically against the unsymmetric basis (gate number
// 1) or unsymmetrically against the symmetric basis (2), one text per model code that has
// one, then for each a fallback. A model code without a text of its own in the selected
// list still gets three lines that name it, the form it is used in and the reference
// state that form needs, so that no earlier message left in the buffer is printed in its
// place.
constexpr msg::Message kMessages[] = {
    // Symmetric form: codes 2, 4, 6, 8.
    {0, 1,
     {"(7X,'SYMMETRIC NRTL-SAC MODEL MUST BE USED WITH ','SYMMETRIC',/,7X,'REFERENCE STATE "
      "FOR IONIC COMPONENTS. YOU CAN ','CHANGE THE',/,7X,'REFERENCE STATE FROM "
      "SIMULATION-OPTIONS.')",
      ""}},
    {0, 1,
     {"(7X,'SYMMETRIC ELECTROLYTE NRTL MODEL GMENRTLS MUST ','BE USED WITH',/,7X,'SYMMETRIC "
      "REFERENCE STATE FOR IONIC COMPONENTS.',' YOU CAN CHANGE',/,7X,'THE REFERENCE STATE "
      "FROM SIMULATION-OPTIONS')",
      ""}},
    {0, 1,
     {"(7X,'SYMMETRIC ENTHALPY MODEL HIGELCS MUST BE USED ','WITH SYMMETRIC',/,7X,'REFERENCE "
      "STATE FOR IONIC COMPONENTS. YOU CAN CHANGE',' THE REFERENCE',/,7X,'STATE FROM "
      "SIMULATION-OPTIONS')",
      ""}},
    {0, 1,
     {"(7X,'SYMMETRIC GIBBS FREE ENERGY MODEL GIGELCS MUST ',' BE USED WITH',/,7X,' "
      "SYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS.','  YOU CAN CHANGE',/,7X,'THE "
      "REFERENCE STATE FROM SIMULATION-OPTIONS')",
      ""}},
    // Unsymmetric form: codes 1, 3, 5, 7.
    {0, 2,
     {"(7X,'UNSYMMETRIC NRTL-SAC MODEL MUST BE USED WITH ','UNSYMMETRIC',/,7X,'REFERENCE "
      "STATE FOR IONIC COMPONENTS. YOU CAN ','CHANGE THE',/,7X,'REFERENCE STATE FROM "
      "SIMULATION-OPTIONS.')",
      ""}},
    {0, 2,
     {"(7X,'UNSYMMETRIC ELECTROLYTE NRTL MODEL GMENRTLQ MUST ','BE USED WITH',/,7X,"
      "'UNSYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS.',' YOU CAN CHANGE',/,7X,'THE "
      "REFERENCE STATE FROM SIMULATION-OPTIONS')",
      ""}},
    {0, 2,
     {"(7X,'UNSYMMETRIC ENTHALPY MODEL HIGELCQ MUST BE USED ','WITH UNSYMMETRIC',/,7X,"
      "'REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE',' THE REFERENCE',/,7X,'STATE "
      "FROM SIMULATION-OPTIONS')",
      ""}},
    {0, 2,
     {"(7X,'UNSYMMETRIC GIBBS FREE ENERGY MODEL GIGELCQ MUST ',' BE USED WITH',/,7X,' "
      "UNSYMMETRIC REFERENCE STATE FOR IONIC COMPONENTS.','  YOU CAN CHANGE',/,7X,'THE "
      "REFERENCE STATE FROM SIMULATION-OPTIONS')",
      ""}},
    // Fallbacks, with the model code.
    {0, 1,
     {"(7X,'MODEL CODE',I5,' USED IN SYMMETRIC FORM MUST BE USED WITH SYMMETRIC',/,7X,"
      "'REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE',/,7X,'REFERENCE STATE "
      "FROM SIMULATION-OPTIONS.')",
      "I"}},
    {0, 2,
     {"(7X,'MODEL CODE',I5,' USED IN UNSYMMETRIC FORM MUST BE USED WITH UNSYMMETRIC',/,7X,"
      "'REFERENCE STATE FOR IONIC COMPONENTS. YOU CAN CHANGE THE',/,7X,'REFERENCE STATE "
      "FROM SIMULATION-OPTIONS.')",
      "I"}},
};
constexpr std::size_t kSymmetricTexts = 0, kUnsymmetricTexts = 4;
constexpr std::size_t kSymmetricFallback = 8, kUnsymmetricFallback = 9;

// The text of MODEL in the selected list: codes 2, 4, 6, 8 for the symmetric form, 1, 3,
// 5, 7 for the unsymmetric one; nullptr for any other code.
const msg::Message* model_text(bool symmetric, int64_t model) {
  if (model < 1 || model > 8 || (model % 2 == 0) != symmetric) return nullptr;
  const auto k = static_cast<std::size_t>((model - 1) / 2);
  return &kMessages[(symmetric ? kSymmetricTexts : kUnsymmetricTexts) + k];
}

void check(int64_t iform, int64_t* ierr, int64_t model) {
  *ierr = 0;
  HOST_GAMMA_BASIS(&basis_cell);
  const bool symmetric = iform == kSymmetricForm;
  if (basis_cell != (symmetric ? kBasisUnsymmetric : kBasisSymmetric)) return;
  msg::Messenger messenger(msg::GateSetup{kTag, host::diagnostic_level_address(),
                                          host::check_gate_word(), host::error_state_word(),
                                          false, true, false});
  const msg::Message& fallback = kMessages[symmetric ? kSymmetricFallback : kUnsymmetricFallback];
  if (!messenger.ask(fallback)) return;
  // Every text is three records.
  if (const msg::Message* text = model_text(symmetric, model); text != nullptr) {
    messenger.write(msg::render(text->long_form, {}));
  } else {
    const msg::Item items[] = {model};
    messenger.write(msg::render(fallback.long_form, items));
  }
  *ierr = 1;
}

}  // namespace
}  // namespace corvane::checks

namespace corvane::msg::catalog {
const Table checks_chkopt{"checks/chkopt.cpp", checks::kMessages};
}  // namespace corvane::msg::catalog

extern "C" CORVANE_API void CRVN_CHKOPT(const int64_t* IFORM, int64_t* IERR,
                                        const int64_t* MODEL, const void* /*UNUSED4*/) {
  corvane::frame::guarded(
      [&] { corvane::checks::check(*IFORM, IERR, *MODEL); });
}
