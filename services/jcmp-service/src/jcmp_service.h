// The operations of the registration service, on the request bodies and path arguments the HTTP
// layer hands over; each gives the whole reply. Safe to call from many threads at once.
#pragma once

#include "data_folder.h"
#include "jcmp_reply.h"
#include "request_store.h"

#include <democa.h>

#include <string>

class TJcmpService {
  public:
    TJcmpService(const TJcmpDataFolder& folder, const TDemoCa& ca, TJcmpStore& store)
        : folder_(folder), ca_(ca), store_(store) {}

    // POST register: checks the request and keeps it waiting for the operator.
    TJcmpReply registerObject(const std::string& body);
    // POST issue: checks the request and, when the restrictions allow it, issues at once.
    TJcmpReply issueObject(const std::string& body);
    // GET status/<class>/<id>: "objInfo": {"status": {"value": N, "description": "..."}}.
    TJcmpReply status(int objectClass, const std::string& id);
    // GET load/<class>/<id>: "x509object": {"base64object": ...} of the class asked for.
    TJcmpReply load(int objectClass, const std::string& id);
    // GET issuingRestrictions: the four booleans at the top level.
    TJcmpReply issuingRestrictions() const;

  private:
    struct Checked;
    // Parses the body and checks the request against the current restrictions.
    TJcmpOutcome receive(const std::string& body, Checked& checked) const;
    TJcmpOutcome issueAllowed(const Checked& checked) const;
    TJcmpReply issuedReply(const Checked& checked, const std::vector<unsigned char>& certificate,
                           const std::string& message) const;

    const TJcmpDataFolder& folder_;
    const TDemoCa& ca_;
    TJcmpStore& store_;
};
