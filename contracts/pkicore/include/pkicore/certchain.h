// A certificate chain: a list of certificates with path building and path validation.
//
// Order: load() puts the first (end) certificate at index 0 and each issuer after its subject.
// Chains read from files keep the file's order; getFirst() finds the end certificate in any order.
// Indexes reported by verify(), verifyCert() and isBroken() are 1-based list positions (at(i - 1)).
//
// Validation (X509_verify_cert): signatures, validity at the verification time, issuer and subject
// names, authority/subject key identifiers, CA flags and key usage of issuers, path lengths, and
// the revocation lists added with addCrl (a certificate whose issuer has no list is not checked for
// revocation). The trust anchors are the roots given with setTrustedRoots, else the self-signed
// certificates of the chain itself.
#pragma once

#include "pkicore/crl.h"
#include "pkicore/x509list.h"

#include <ctime>
#include <vector>

// Called for each certificate of a verified path, end certificate first; a returned error code
// fails the verification at that certificate.
using TCXChainCheckFunc = TResult (*)(const TLyX509& certificate, TResult status, void* context);

class TCXCertsChain : public TLyX509List {
  public:
    // Replaces the chain with `first` and its issuers found in the chain's previous content and in
    // `pool` (optional), in path order. The check function is kept for later verifications.
    TResult load(const TLyX509& first, TCXChainCheckFunc check = nullptr, void* context = nullptr,
                 const TLyX509List* pool = nullptr);
    // The end certificate: the first that issued no other certificate of the chain; null when
    // empty.
    TLyX509* getFirst() const;
    // True when a certificate's key identifier text is one of `keyIds`.
    bool containsAnyCert(const TCStringList& keyIds) const;

    // Verifies the path of every end certificate (one that issued no other certificate of the
    // chain). index receives the failing position (0 on success).
    TResult verify(int& index, TCXChainCheckFunc check = nullptr, void* context = nullptr) const;
    // Verifies the path of one certificate of the chain (or one outside it, against the chain).
    TResult verifyCert(const TLyX509& certificate, TCXChainCheckFunc check = nullptr,
                       void* context = nullptr) const;
    // True when the path from getFirst() stops before a self-signed certificate;
    // index receives the position of the certificate whose issuer is missing.
    bool isBroken(int& index) const;

    void addCrl(const TLyXCrl& crl) { crls_.push_back(crl); }
    void clearCrls() { crls_.clear(); }
    // Only these certificates end a valid path (an empty list: the chain's own self-signed ones).
    void setTrustedRoots(const TLyX509List& roots) { trustedRoots_ = roots; }
    // The time the validity is judged at; 0 (the default) = the current time.
    void setVerifyTime(std::time_t at) { verifyTime_ = at; }

  private:
    // True when the certificate at index names itself the issuer of another one of the chain.
    bool issuesAnother(int index) const;
    // The 1-based position of the certificate in the chain, 0 when it is not in it.
    int positionOf(X509* certificate) const;
    TResult verifyPath(const TLyX509& certificate, int* index, TCXChainCheckFunc check,
                       void* context) const;

    std::vector<TLyXCrl> crls_;
    TLyX509List trustedRoots_;
    std::time_t verifyTime_ = 0;
    TCXChainCheckFunc check_ = nullptr;
    void* checkContext_ = nullptr;
};
