#pragma once
// The upload commands of the confirmation services, and Club Log's
// real-time upload of each QSO logged, registered at start-up:
//   "LotwUploadClick"     Envoyer à LoTW (TrustedQSL)
//   "EqslDownloadClick"   Télécharger les confirmations eQSL
//   "EqslUploadClick"     Envoyer à eQSL
//   "ClubLogUploadClick"  Envoyer le carnet à Club Log
// Each shows the services' progress window, can be cancelled and says the
// result in French; the logbook changes only after a certain answer.
namespace trafi {

void RegisterQslUploadCommands();

} // namespace trafi
