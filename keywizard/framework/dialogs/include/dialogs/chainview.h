// The certificate chain window.
#pragma once

class TCXCertsChain;

// confirm: "Продолжить" closes with OK only when the whole chain verifies; else the view mode,
// which also loads, builds and saves chains. True when the window closed with OK. The chain
// stays the caller's.
bool showCertChain(TCXCertsChain& chain, bool confirm);
